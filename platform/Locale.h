#pragma once
// The user's interface language, as the ISO 639 code of the locale the
// environment names.

namespace vx::platform {

// The language of LC_ALL, else LC_MESSAGES, else LANG (the first one set and
// not empty): "de_DE.UTF-8" gives "de". Only a code of 2 or 3 lower-case ASCII
// letters is accepted; "C", "POSIX" and anything else give false. On success
// the code is copied with its terminator into buffer (64 characters) and the
// result is true; otherwise the buffer is left untouched.
bool GetCurrentUserPreferredLanguage(char* buffer);

} // namespace vx::platform
