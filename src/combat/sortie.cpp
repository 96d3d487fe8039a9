// Placeholder until the sorties are built.
#include "combat/sortie.h"

namespace combat {

void SortieLoop() {}

}  // namespace combat
