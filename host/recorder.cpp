#include "host/recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/frontend.h"
#include "host/runner.h"
#include "pc/fault.h"

extern char** environ;

namespace host {

Rational nearestFraction(double value, uint64_t maxDen) {
    // Continued fraction convergents until the denominator limit or an exact match.
    if (!(value > 0)) return {0, 1};
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = value;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(x);
        const uint64_t ai = uint64_t(a);
        const uint64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (q2 > maxDen) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (std::abs(double(p1) / double(q1) - value) <= value * 1e-15 || x - a < 1e-12) break;
        x = 1.0 / (x - a);
    }
    return {p1, q1};
}

std::vector<std::string> ffmpegArguments(const std::string& output, int width, int height, Rational rate,
                                         uint32_t sampleRateHz) {
    // 0x00RRGGBB words in host order: B, G, R, 0 in memory on a little-endian host.
    const char* pixels = std::endian::native == std::endian::little ? "bgr0" : "0rgb";
    return {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            // Video on fd 3. Both inputs are fully described, so ffmpeg need not
            // read ahead in one pipe while the other fills up.
            "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", pixels, "-video_size", std::to_string(width) + "x" + std::to_string(height),
            "-framerate", std::to_string(rate.num) + "/" + std::to_string(rate.den), "-thread_queue_size", "64",
            "-i", "pipe:3",
            // Sound on fd 4.
            "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", std::to_string(sampleRateHz), "-ac", "1", "-thread_queue_size", "64", "-i",
            "pipe:4",
            "-map", "0:v", "-map", "1:a",
            "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1", "-threads", "4",
            "-aspect", "4:3", "-c:a", "flac", "-f", "matroska", output};
}

uint64_t samplesForFrames(uint64_t frames, Rational rate, uint32_t sampleRateHz) {
    if (rate.num == 0) return 0;
    const pc::Wide n = pc::Wide(frames) * sampleRateHz * rate.den;
    return uint64_t((n + rate.num / 2) / rate.num);
}

namespace {

// The program named `name` as posix_spawnp would find it on the PATH, or empty.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        const size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, colon - from);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

class RecordFrontEnd : public FrontEnd {
public:
    RecordFrontEnd(const Options& o, std::FILE* err) : options_(o), err_(err) {}
    ~RecordFrontEnd() override { finish(false); }

    bool start(Console& console, std::string& error) override;
    bool wantsSound() const override { return true; }
    void begin(Console&) override {
        watching_ = true;
        wallStart_ = lastProgress_ = std::chrono::steady_clock::now();
    }
    void onRetrace(Console& console) override;
    void onFrame(Console&, uint64_t) override { pendingSeen_ = true; }
    void stop(Console& console) override;
    FrontEndStats stats() const override { return {frames_, 0, 0, ""}; }

private:
    void launch(const Console& console);
    void writeAudio(std::span<const int16_t> samples);
    void writeVideo(const pc::RgbFrame& frame);
    void send(int fd, const void* data, size_t size);
    [[noreturn]] void failed(const std::string& why);
    // Closes the pipes and waits for ffmpeg; its exit status.
    int finish(bool wait);
    void progress(bool last);

    const Options& options_;
    std::FILE* err_;
    pid_t pid_ = -1;
    int video_ = -1, audio_ = -1;
    struct sigaction oldPipe_ {};
    bool pipeHandler_ = false;
    int width_ = 0, height_ = 0;
    Rational rate_;
    bool watching_ = false;
    // The picture of the latest retrace waits for the next one: a retrace
    // after the program's last presented frame (the text screen of its
    // shut-down) is not part of the video.
    bool pending_ = false, pendingSeen_ = false;
    KeptPicture frame_;
    uint64_t frames_ = 0, samples_ = 0;
    std::vector<uint32_t> scaled_;
    std::chrono::steady_clock::time_point wallStart_, lastProgress_;
};

bool RecordFrontEnd::start(Console&, std::string& error) {
    // ffmpeg starts with the first frame (its size and rate); whether there is one is known now.
    if (findOnPath("ffmpeg").empty()) {
        error = "--record needs ffmpeg, which is not on the PATH";
        return false;
    }
    return true;
}

void RecordFrontEnd::launch(const Console& console) {
    width_ = frame_.frame.width;
    height_ = frame_.frame.height;
    rate_ = nearestFraction(console.refreshHz());
    if (width_ <= 0 || height_ <= 0 || rate_.num == 0) failed("the adapter shows no picture");
    // Pipes away from fds 0-4, so that placing them at 3 and 4 in ffmpeg is a real dup2.
    int videoPipe[2], audioPipe[2];
    if (pipe2(videoPipe, O_CLOEXEC) != 0) failed(std::strerror(errno));
    if (pipe2(audioPipe, O_CLOEXEC) != 0) {
        ::close(videoPipe[0]);
        ::close(videoPipe[1]);
        failed(std::strerror(errno));
    }
    auto away = [](int fd) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return moved;
    };
    const int videoRead = away(videoPipe[0]), audioRead = away(audioPipe[0]);
    video_ = away(videoPipe[1]);
    audio_ = away(audioPipe[1]);
    // A pipe that holds a whole frame keeps the context switches down.
    fcntl(video_, F_SETPIPE_SZ, 1 << 21);

    std::vector<std::string> args = ffmpegArguments(options_.recordPath, width_, height_, rate_, kSoundRateHz);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, videoRead, 3);
    posix_spawn_file_actions_adddup2(&actions, audioRead, 4);
    const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(videoRead);
    ::close(audioRead);
    if (spawned != 0) {
        pid_ = -1;
        failed(spawned == ENOENT ? "ffmpeg is not on the PATH" : std::string("cannot start ffmpeg: ") + std::strerror(spawned));
    }
    // A write to a pipe ffmpeg has left fails with EPIPE instead of killing us.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    pipeHandler_ = true;
}

void RecordFrontEnd::onRetrace(Console& console) {
    if (!watching_) return;
    // The sound since the previous retrace goes with the picture taken then;
    // what came before the first picture is not part of the video.
    if (pending_) {
        writeAudio(console.sound());
        writeVideo(frame_.frame);
    }
    console.updatePicture(frame_);
    if (pid_ < 0) launch(console);
    pending_ = true;
    pendingSeen_ = false;
    progress(false);
}

void RecordFrontEnd::stop(Console& console) {
    if (pid_ < 0) return;
    const std::span<const int16_t> sound = console.sound();
    // The last frame's sound goes before its picture, as at every retrace:
    // ffmpeg reads the pipes in turn, waiting on the sound while it lags, so
    // a picture first can fill its pipe for good.
    const bool last = pending_ && pendingSeen_;
    pending_ = false;
    if (frames_ + (last ? 1 : 0) > 0) {
        // The sound of the last frame, then exactly the video's length in all.
        const uint64_t total = samplesForFrames(frames_ + (last ? 1 : 0), rate_, kSoundRateHz);
        const uint64_t room = total > samples_ ? total - samples_ : 0;
        writeAudio(sound.first(std::min<size_t>(sound.size(), size_t(room))));
        if (samples_ < total) {
            const std::vector<int16_t> pad(size_t(total - samples_), sound.empty() ? int16_t(0) : sound.back());
            writeAudio(pad);
        }
    }
    if (last) writeVideo(frame_.frame);
    progress(true);
    const int status = finish(true);
    if (status != 0) {
        std::fprintf(err_, "meridovante: ffmpeg failed (%s); %s is not complete\n",
                     status > 128 ? ("signal " + std::to_string(status - 128)).c_str()
                                  : ("exit status " + std::to_string(status)).c_str(),
                     options_.recordPath.c_str());
        throw pc::HostAbort{kExitCaptureFailed};
    }
}

void RecordFrontEnd::writeAudio(std::span<const int16_t> samples) {
    if (samples.empty()) return;
    static_assert(std::endian::native == std::endian::little, "s16le samples are written as they are");
    send(audio_, samples.data(), samples.size_bytes());
    samples_ += samples.size();
}

void RecordFrontEnd::writeVideo(const pc::RgbFrame& frame) {
    ++frames_;
    if (frame.width == width_ && frame.height == height_) {
        send(video_, frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
        return;
    }
    // Another mode's dot count: scaled to the stream's size (both are 4:3 on screen).
    scaled_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const int sy = int(int64_t(y) * frame.height / height_);
        for (int x = 0; x < width_; ++x) {
            const int sx = int(int64_t(x) * frame.width / width_);
            scaled_[size_t(y) * size_t(width_) + size_t(x)] =
                frame.pixels[size_t(sy) * size_t(frame.width) + size_t(sx)];
        }
    }
    send(video_, scaled_.data(), scaled_.size() * sizeof(uint32_t));
}

void RecordFrontEnd::send(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed(errno == EPIPE ? "ffmpeg stopped reading" : std::strerror(errno));
        bytes += n;
        size -= size_t(n);
    }
}

void RecordFrontEnd::failed(const std::string& why) {
    const bool ran = pid_ > 0;
    progress(true);
    const int status = finish(true);
    std::string how;
    if (ran) {
        how = status > 128 ? " (ffmpeg was killed by signal " + std::to_string(status - 128) + ")"
                           : " (ffmpeg ended with status " + std::to_string(status) + ")";
    }
    std::fprintf(err_, "meridovante: the recording failed: %s%s; %s is not complete\n", why.c_str(), how.c_str(),
                 options_.recordPath.c_str());
    throw pc::HostAbort{kExitCaptureFailed};
}

int RecordFrontEnd::finish(bool wait) {
    if (video_ >= 0) ::close(video_);
    if (audio_ >= 0) ::close(audio_);
    video_ = audio_ = -1;
    int status = 0;
    if (pid_ > 0) {
        // ffmpeg ends once both pipes are closed; one that hangs is stopped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait ? 60 : 5);
        int wstatus = 0;
        for (;;) {
            const pid_t done = waitpid(pid_, &wstatus, WNOHANG);
            if (done == pid_ || (done < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &wstatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        pid_ = -1;
    }
    if (pipeHandler_) sigaction(SIGPIPE, &oldPipe_, nullptr);
    pipeHandler_ = false;
    return status;
}

void RecordFrontEnd::progress(bool last) {
    const auto now = std::chrono::steady_clock::now();
    const bool tty = isatty(fileno(err_));
    if (!last && (!tty || now - lastProgress_ < std::chrono::milliseconds(250))) return;
    if (last && frames_ == 0) return;
    lastProgress_ = now;
    const double wall = std::chrono::duration<double>(now - wallStart_).count();
    const double video = double(frames_) * double(rate_.den) / double(rate_.num);
    std::fprintf(err_, "%smeridovante: %s %llu frames, %.2f s of video, %.1fx real time%s", tty ? "\r" : "",
                 last ? "recorded" : "recording", (unsigned long long)frames_, video,
                 wall > 0 ? video / wall : 0.0, last || !tty ? "\n" : "\x1b[K");
    std::fflush(err_);
}

}  // namespace

std::unique_ptr<FrontEnd> makeRecordFrontEnd(const Options& options, std::FILE* err) {
    return std::make_unique<RecordFrontEnd>(options, err);
}

}  // namespace host
