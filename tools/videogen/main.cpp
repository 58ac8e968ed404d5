// vx-videogen: writes a test video of solid or gradient frames, or of a painted scene.
//
//   vx-videogen webm|ogv output [--size WxH] [--frames N] [--frame-ms MS] [--key N]
//               [--luma START,STEP] [--chroma U,V] [--gradient] [--no-duration]
//               [--audio-first] [--timecode-scale NS] [--picture village|manor]
//
// An alpha companion is a second call with the alpha as luma (--chroma 128,128);
// a mismatched pair is a second call with another --size.
#include "core/files/WholeFile.h"
#include "core/text/Utf.h"
#include "tools/videogen/VideoGen.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Returns 2, so that a caller can tell a bad command line from a failed run, which ends with 1.
int Usage()
{
    std::fprintf(stderr, "usage: vx-videogen webm|ogv output [--size WxH] [--frames N] [--frame-ms MS] [--key N]\n"
                         "       [--luma START,STEP] [--chroma U,V] [--gradient] [--no-duration] [--audio-first]\n"
                         "       [--timecode-scale NS] [--picture village|manor]\n");
    return 2;
}

// For "64x48" the first strtol stops at the x, which must be the separator, and the second must
// stop at the end of the text. The outputs are written even when the text is refused, so they
// count only when the result is true.
bool Pair(const char* text, char separator, int& a, int& b)
{
    char* end = nullptr;
    a = static_cast<int>(std::strtol(text, &end, 10));
    if (!end || *end != separator) return false;
    b = static_cast<int>(std::strtol(end + 1, &end, 10));
    return end && *end == '\0';
}

bool Number(const char* text, int& value)
{
    char* end = nullptr;
    value = static_cast<int>(std::strtol(text, &end, 10));
    return end && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const std::string_view kind = argv[1];
    if (kind != "webm" && kind != "ogv") return Usage();
    vx::tools::VideoSpec spec;
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // False for the last argument, which has nothing after it to read.
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--gradient") {
            spec.gradient = true;
        } else if (arg == "--no-duration") {
            spec.writeDuration = false;
        } else if (arg == "--audio-first") {
            spec.audioFirst = true;
        } else if (!hasValue) {
            // The flags have been tested by now, so whatever comes here needs a value. Refusing it
            // at this point keeps every argv[++i] below inside the array.
            ok = false;
        } else if (arg == "--size") {
            ok = Pair(argv[++i], 'x', spec.width, spec.height);
        } else if (arg == "--frames") {
            ok = Number(argv[++i], spec.frames);
        } else if (arg == "--frame-ms") {
            ok = Number(argv[++i], spec.frameMs);
        } else if (arg == "--key") {
            ok = Number(argv[++i], spec.keyInterval);
        } else if (arg == "--luma") {
            ok = Pair(argv[++i], ',', spec.lumaStart, spec.lumaStep);
        } else if (arg == "--chroma") {
            ok = Pair(argv[++i], ',', spec.u, spec.v);
        } else if (arg == "--picture") {
            const std::string_view name = argv[++i];
            // An unknown name becomes 0, the value for no scene, and the next line refuses it.
            spec.picture = name == "village" ? 1 : name == "manor" ? 2 : 0;
            ok = spec.picture != 0;
        } else if (arg == "--timecode-scale") {
            // Read as a signed number and tested for being above 0, since -1 turned into the
            // unsigned field would be a huge scale. A refused value is stored too, but the run
            // ends before the spec is used.
            int scale = 0;
            ok = Number(argv[++i], scale) && scale > 0;
            spec.timecodeScale = static_cast<std::uint64_t>(scale);
        } else {
            ok = false;
        }
        if (!ok) return Usage();
    }
    // The four values must be positive whether they come from the options or the defaults. The key
    // interval may be 0; luma and chroma go on as given.
    if (spec.width <= 0 || spec.height <= 0 || spec.frames <= 0 || spec.frameMs <= 0) return Usage();
    const auto bytes = kind == "webm" ? vx::tools::MakeWebM(spec) : vx::tools::MakeTheora(spec);
    // An empty result counts as a failure like a failed write, so an existing output is not
    // replaced by an empty file.
    if (bytes.empty() ||
        !vx::core::WriteFileAtomically(vx::core::Utf8ToUtf16(argv[2]).c_str(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "vx-videogen: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
