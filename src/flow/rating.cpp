// Placeholder until the rating is built.
#include "flow/rating.h"

namespace flow {

void Rating() {}

}  // namespace flow
