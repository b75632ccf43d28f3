// Commands whose handlers are not built yet. Each answers -1 with a clear
// text, never a fake success. A handler moves out of this file into its own
// (DataCommands.cpp, NetworkCommands.cpp, ...) when it is built.
#include "interp/core/TInterpreter.h"

namespace nimbrel {

} // namespace nimbrel
