// The WebAssembly module's entry. The page calls main with the role of this
// instance and the run's settings (runOptions below). The data folder is the
// module's file system root, which holds data/.
#include "src/main.h"

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract/exit_status.h"
#include "host/images/monitor.h"
#include "host/options/options.h"
#include "host/run/run.h"
#include "host/types/show.h"
#include "web/src/dos_screen.h"
#include "web/src/frontend.h"
#include "web/src/page.h"

namespace {

std::optional<web::Role> roleNamed(std::string_view name) {
    if (name == "viewer") return web::Role::Viewer;
    if (name == "look-ahead") return web::Role::LookAhead;
    if (name == "unpaced") return web::Role::Unpaced;
    return std::nullopt;
}

std::vector<uint32_t> canvasPixels(const host::Picture& frame) {
    std::vector<uint32_t> out(frame.pixels.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t p = frame.pixels[i];
        out[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
    return out;
}

}  // namespace

// F12: the page's picture (RGBA dots, `width` x `height`) as a 4:3 monitor
// shows it, RGBA, as wide; its height in *outHeight. The result stays valid
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_monitor_picture(const uint8_t* rgba, int width, int height,
                                                                   int* outHeight) {
    static std::vector<uint32_t> result;
    host::Picture dots;
    dots.width = width;
    dots.height = height;
    dots.pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < dots.pixels.size(); ++i)
        dots.pixels[i] = uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    const host::Picture shown = host::monitorPicture(dots);
    result = canvasPixels(shown);
    *outHeight = shown.height;
    return reinterpret_cast<const uint8_t*>(result.data());
}

// The show's effects, as JSON: [{"name": ..., "first": ..., "last": ...}, ...].
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_effects() {
    static const std::string json = [] {
        std::string out = "[";
        for (const host::ShowEffect& e : host::kShowEffects) {
            if (out.size() > 1) out += ',';
            out += "{\"name\":\"" + std::string(e.name) + "\",\"first\":" + std::to_string(e.first) +
                   ",\"last\":" + std::to_string(e.last) + "}";
        }
        return out + "]";
    }();
    return json.c_str();
}

// The end of the heap: the module's memory above it holds nothing.
extern "C" EMSCRIPTEN_KEEPALIVE uintptr_t web_memory_top() { return uintptr_t(sbrk(0)); }

// The words the page starts a run with (it has checked its own parameters):
//   ROLE ADAPTER TIME [captures]
// ROLE: viewer, look-ahead or unpaced; ADAPTER: vga, ega or cga; TIME: the
// time of day at power-on, HH:MM:SS.hh; captures: --summary and --wav into
// /out/summary.txt and /out/show.wav.
std::optional<host::Options> runOptions(const std::vector<std::string_view>& words, std::string& error) {
    if (words.size() < 3 || words.size() > 4 || (words.size() == 4 && words[3] != "captures")) {
        error = "the module takes ROLE ADAPTER TIME [captures]";
        return std::nullopt;
    }
    host::Options options;
    const std::optional<host::Adapter> adapter = words[1] == "vga"   ? std::optional(host::Adapter::Vga)
                                                 : words[1] == "ega" ? std::optional(host::Adapter::Ega)
                                                 : words[1] == "cga" ? std::optional(host::Adapter::Cga)
                                                                     : std::nullopt;
    const bool known = adapter.has_value();
    if (adapter) options.adapter = *adapter;
    options.startHundredths = host::parseTimeOfDay(std::string(words[2]));
    if (!known || !options.startHundredths) {
        error = "no adapter " + std::string(words[1]) + " or time of day " + std::string(words[2]);
        return std::nullopt;
    }
    if (words.size() == 4) {
        options.summaryPath = "/out/summary.txt";
        options.wavPath = "/out/show.wav";
    }
    options.folder = "/";
    return options;
}

int main(int argc, char** argv) {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    const std::optional<web::Role> role = words.empty() ? std::nullopt : roleNamed(words[0]);
    std::string error;
    const std::optional<host::Options> parsed = role ? runOptions(words, error) : std::nullopt;
    if (!parsed) {
        web_message(role ? error.c_str() : "the module's first word is its role: viewer, look-ahead or unpaced");
        return host::kExitBadOptions;
    }
    const host::Options& options = *parsed;

    host::RunParts parts;
    parts.program = [] { return int(meridovante::main()); };
    parts.lastFrame = host::kShowEnd;
    parts.frontEnd = [&](host::Console& console, host::CaptureReport&) -> host::StartedFrontEnd {
        auto frontEnd = std::make_unique<web::WebFrontEnd>(*role);
        std::string error;
        frontEnd->start(console, error);
        return {std::move(frontEnd)};
    };
    web::EffectSnapshots snapshots;
    if (*role == web::Role::LookAhead) parts.copies = &snapshots;

    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    const int status = host::runShow(options, parts, out, stderr);
    std::fclose(out);
    if (*role == web::Role::LookAhead) return status;

    const host::Picture screen = web::dosScreen(host::machineConfig(options), std::string_view(text, length));
    const std::vector<uint32_t> pixels = canvasPixels(screen);
    web_ended(status, text, int(length), reinterpret_cast<const uint8_t*>(pixels.data()), screen.width, screen.height);
    std::free(text);
    return status;
}
