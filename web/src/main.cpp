// The WebAssembly module's entry. The page calls main with the role of this
// instance and the run's settings (runOptions below). The data folder is the
// module's file system root, which holds data/.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/runner.h"
#include "host/screenshots.h"
#include "host/show.h"
#include "web/src/dos_screen.h"
#include "web/src/frontend.h"
#include "web/src/interim_host.h"
#include "web/src/page.h"

namespace {

std::optional<web::Role> roleNamed(std::string_view name) {
    if (name == "viewer") return web::Role::Viewer;
    if (name == "look-ahead") return web::Role::LookAhead;
    if (name == "unpaced") return web::Role::Unpaced;
    return std::nullopt;
}

std::vector<uint32_t> canvasPixels(const pc::RgbFrame& frame) {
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
    pc::RgbFrame dots;
    dots.width = width;
    dots.height = height;
    dots.pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < dots.pixels.size(); ++i)
        dots.pixels[i] = uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    const pc::RgbFrame shown = host::monitorPicture(dots);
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
    bool known = false;
    for (pc::AdapterKind kind : {pc::AdapterKind::Vga, pc::AdapterKind::Ega, pc::AdapterKind::Cga}) {
        if (pc::adapterName(kind) == words[1]) {
            options.adapter = kind;
            known = true;
        }
    }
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
    options.frontEnd = host::FrontEndKind::Window;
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
    web::useFrontEnd(std::make_unique<web::WebFrontEnd>(*role));

    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    const int status = host::runDemo(options, out, stderr);
    std::fclose(out);
    if (*role == web::Role::LookAhead) return status;

    pc::MachineConfig config;
    config.adapter = options.adapter;
    config.egaSwitch = options.egaSwitch;
    const pc::RgbFrame screen = web::dosScreen(config, std::string_view(text, length));
    const std::vector<uint32_t> pixels = canvasPixels(screen);
    web_ended(status, text, int(length), reinterpret_cast<const uint8_t*>(pixels.data()), screen.width, screen.height);
    std::free(text);
    return status;
}
