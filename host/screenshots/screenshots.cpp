#include "host/screenshots/screenshots.h"

#include <string>
#include <utility>

#include "capture/png_writer.h"
#include "host/images/monitor.h"

namespace host {

void Screenshots::take(const Picture& picture) {
    // The file takes its name once it is written; a second F12 meanwhile gets the next one.
    const std::string path = capture::freshName(".", "shot", ".png", next_);
    writers_.emplace_back([this, path, picture] {
        const Picture shot = raw_ ? picture : monitorPicture(picture);
        std::string error;
        if (capture::writePng(path, shot.width, shot.height, shot.pixels, error)) {
            std::fprintf(messages_, "meridovante: screenshot %s\n", path.c_str());
            return;
        }
        const std::lock_guard lock(mutex_);
        failures_.push_back({"F12 " + path, error});
    });
}

void Screenshots::wait() {
    for (std::thread& t : writers_) t.join();
    writers_.clear();
}

std::vector<Screenshots::Failure> Screenshots::takeFailures() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

}  // namespace host
