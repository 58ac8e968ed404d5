#pragma once
// The scene engine's own log lines (channel "ka").
namespace ka {

inline constexpr const char* kLogChannel = "ka";

// Writes a warning on the scene engine's channel and returns false, so a
// refusal reads as one expression.
bool LogRefusal(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace ka
