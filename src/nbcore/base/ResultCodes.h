#pragma once

namespace nimbrel {

// Success everywhere; failures are negative codes of each subsystem.
constexpr int SUCCESS = 0;

} // namespace nimbrel
