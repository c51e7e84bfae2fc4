// Registry entries of the effects, geometry, composition and text operations.
#include "processing/registry.h"

namespace processing {

std::vector<OperationInfo> EffectOperations() { return {}; }

}  // namespace processing
