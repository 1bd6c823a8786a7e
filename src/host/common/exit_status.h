// emag's exit statuses besides the program's own exit code, the same under every host.
#pragma once

namespace emag::host {

inline constexpr int kExitFailure = 1;       // a file could not be written, no window can open
inline constexpr int kExitUsage = 2;         // a bad option or script word
inline constexpr int kExitScriptRanOut = 3;  // the key script ended while the program ran
inline constexpr int kExitMaxFrames = 4;     // --max-frames frames passed first
// Stopped by a signal: 128 + its number, as a shell reports it.
inline constexpr int kExitHangup = 128 + 1;       // SIGHUP, or a terminal's connection dropped
inline constexpr int kExitInterrupted = 128 + 2;  // SIGINT
inline constexpr int kExitTerminated = 128 + 15;  // SIGTERM

}  // namespace emag::host
