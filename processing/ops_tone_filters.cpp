// Registry entries of the tone, colour and filter operations.
#include "processing/registry.h"

namespace processing {

std::vector<OperationInfo> ToneFilterOperations() { return {}; }

}  // namespace processing
