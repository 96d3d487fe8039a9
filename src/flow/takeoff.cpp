// Placeholder until the take-off is built.
#include "flow/takeoff.h"

namespace flow {

void TakeOff() {}
void EngineRunUp() {}

}  // namespace flow
