// Runs the real binaries (`meridovante`, its tools) for whole-program tests.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace testing_support {

struct BinaryRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What exec takes: a null-terminated array over strings that outlive it.
inline std::vector<char*> execArray(std::vector<std::string>& strings) {
    std::vector<char*> array;
    for (std::string& s : strings) array.push_back(s.data());
    array.push_back(nullptr);
    return array;
}

// `binary` and its `arguments`, as argv lists them.
inline std::vector<std::string> commandLine(const std::string& binary, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{binary};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// This process's environment without the variables named in `unset` or
// `set`, then with those of `set`.
inline std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                                const std::vector<std::string>& unset = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool keep = true;
        for (const std::string& u : unset) keep = keep && name != u;
        for (const auto& [n, v] : set) keep = keep && name != n;
        if (keep) environment.push_back(entry);
    }
    for (const auto& [n, v] : set) environment.push_back(n + "=" + v);
    return environment;
}

inline BinaryRun runBinary(const std::string& binary, const std::vector<std::string>& arguments,
                           const ScratchFolder& scratch) {
    std::vector<std::string> all = commandLine(binary, arguments);
    std::vector<char*> argv = execArray(all);
    const std::string outPath = scratch.path("stdout.txt"), errPath = scratch.path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    BinaryRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// PATH for the binaries a test starts, put back afterwards.
class PathOverride {
public:
    explicit PathOverride(const std::string& path) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", saved_.c_str(), 1); }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    std::string saved_;
};

// The PATH with `folder` searched first: where a test puts a stand-in for a
// program the binary starts.
inline std::string pathWithFirst(const std::string& folder) {
    const char* path = std::getenv("PATH");
    return folder + ":" + (path ? path : "");
}

struct WatchedRun;

// How a watched run is set up and ended.
struct RunSetup {
    std::vector<std::string> unsetEnvironment;
    std::vector<std::pair<std::string, std::string>> setEnvironment;
    std::string folder;         // the run's current folder (empty: the test's)
    bool newSession = false;    // no controlling terminal
    bool closedStdout = false;  // standard output a pipe nobody reads
    bool terminal = false;      // standard input and output a pseudo-terminal (read into `out`)
    std::string typed;          // typed at the terminal once the run has taken it over (its alternate screen)
    bool unprivileged = false;  // root without its permission override: it meets file permissions as anyone would
    std::string fifo;           // a FIFO the run writes to, read as it comes (kept in WatchedRun::fifo)
    int signal = 0;             // sent once `signalWhen` holds (at once without it), if the run still goes on
    std::function<bool(const WatchedRun&)> signalWhen;
    bool signalGroup = false;  // to the run's whole process group, as Ctrl+C at a terminal
    int timeoutSeconds = 120;  // a run still going then has hung: it is killed
};

struct WatchedRun : BinaryRun {
    std::string startError;  // why the run could not start ("" once it ran)
    bool hung = false;
    bool signalled = false;  // the signal was sent while the run went on
    std::string fifo;        // what the run wrote to RunSetup::fifo so far
};

// Once the FIFO holds `count` lines.
inline std::function<bool(const WatchedRun&)> fifoLines(size_t count) {
    return [count](const WatchedRun& run) { return size_t(std::ranges::count(run.fifo, '\n')) >= count; };
}

// What a capture being written to `path` holds so far: its temporary file
// in the same folder (".NAME.partial-..."), where it is until it is complete.
inline std::string temporaryFileOf(const std::string& path) {
    const std::filesystem::path name(path);
    const std::string stem = std::string(".").append(name.filename().string()).append(".partial-");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(name.parent_path(), ec))
        if (entry.path().filename().string().rfind(stem, 0) == 0) return readFile(entry.path());
    return {};
}

// Once the file at `path` exists.
inline std::function<bool(const WatchedRun&)> fileExists(const std::string& path) {
    return [path](const WatchedRun&) { return access(path.c_str(), F_OK) == 0; };
}

// Runs `binary` in a process group of its own (or a session, for
// `newSession`), as `setup` says, with the signals a shell's foreground
// command starts with: default actions, none blocked. Standard output and
// error go to files in `scratch` (unless standard output is closed or a
// terminal). A FIFO the run writes to slows it to the pace of its reader, so
// a signal after N lines of it comes while the run is surely going on.
inline WatchedRun runWatched(const std::string& binary, const std::vector<std::string>& arguments,
                             const ScratchFolder& scratch, const RunSetup& setup) {
    // Everything the child needs is made before it exists: between fork and
    // exec it only makes system calls.
    std::vector<std::string> all = commandLine(binary, arguments);
    std::vector<char*> argv = execArray(all);
    std::vector<std::string> environment = environmentWith(setup.setEnvironment, setup.unsetEnvironment);
    std::vector<char*> envp = execArray(environment);
    const std::string outPath = scratch.path("stdout.txt"), errPath = scratch.path("stderr.txt");

    WatchedRun run;
    int fifo = -1;
    if (!setup.fifo.empty()) {
        mkfifo(setup.fifo.c_str(), 0644);
        fifo = open(setup.fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    int closed[2] = {-1, -1};
    int master = -1, slave = -1;
    if (setup.terminal) {
        winsize size{50, 160, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) == 0) {
            fcntl(master, F_SETFL, O_NONBLOCK);
            fcntl(master, F_SETFD, FD_CLOEXEC);
            fcntl(slave, F_SETFD, FD_CLOEXEC);
        }
    } else if (setup.closedStdout) {
        pipe2(closed, O_CLOEXEC);
    }
    // The child reports a step it could not take here; an exec that works closes it unread.
    int report[2] = {-1, -1};
    pipe2(report, O_CLOEXEC);
    static constexpr const char* kSteps[] = {"standard input",
                                             "standard output",
                                             "standard error",
                                             "current folder",
                                             "process group",
                                             "signals",
                                             "dropping the permission override",
                                             "exec"};
    const pid_t pid = fork();
    if (pid == 0) {
        int step = 0;
        const auto fail = [&] {
            const int failure[2] = {step, errno};
            [[maybe_unused]] const ssize_t n = write(report[1], failure, sizeof failure);
            _exit(127);
        };
        const auto onto = [&](int fd, int target) {
            if (fd < 0 || dup2(fd, target) < 0) fail();
        };
        onto(setup.terminal ? slave : open("/dev/null", O_RDONLY), 0);
        ++step;
        onto(setup.terminal       ? slave
             : setup.closedStdout ? closed[1]
                                  : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
             1);
        ++step;
        onto(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        ++step;
        if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) fail();
        ++step;
        if ((setup.newSession ? setsid() : setpgid(0, 0)) < 0) fail();
        ++step;
        sigset_t none;
        sigemptyset(&none);
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD})
            if (::signal(s, SIG_DFL) == SIG_ERR) fail();
        if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail();
        ++step;
        // Root reads any file; without these it meets the permissions as anyone would.
        if (setup.unprivileged && geteuid() == 0 &&
            (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            fail();
        ++step;
        execve(argv[0], argv.data(), envp.data());
        fail();
    }
    close(report[1]);
    for (int fd : {closed[0], closed[1], slave})
        if (fd >= 0) close(fd);
    int failure[2] = {0, 0};
    const bool started = pid > 0 && read(report[0], failure, sizeof failure) == 0;
    close(report[0]);
    if (!started) {
        run.startError = pid < 0 ? std::string("fork: ") + std::strerror(errno)
                                 : std::string(kSteps[failure[0]]) + ": " + std::strerror(failure[1]);
        if (pid > 0) waitpid(pid, nullptr, 0);
        if (master >= 0) close(master);
        if (fifo >= 0) close(fifo);
        return run;
    }
    // What the run shows on its terminal, taken as it comes so that it never waits for a reader.
    const auto readTerminal = [&] {
        char buffer[65536];
        for (ssize_t n; master >= 0 && (n = read(master, buffer, sizeof buffer)) > 0;)
            run.out.append(buffer, size_t(n));
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeoutSeconds);
    int wstatus = 0;
    bool ended = false, signalSent = setup.signal == 0, typed = setup.typed.empty();
    for (;;) {
        if (fifo >= 0) {
            char buffer[65536];
            ssize_t n = 0;
            while ((n = read(fifo, buffer, sizeof buffer)) > 0) run.fifo.append(buffer, size_t(n));
            if (n == 0 && !run.fifo.empty()) {  // the writer has closed it
                close(fifo);
                fifo = -1;
            }
        }
        if (!signalSent && (!setup.signalWhen || setup.signalWhen(run))) {
            signalSent = true;
            ended = waitpid(pid, &wstatus, WNOHANG) == pid;
            if (!ended) {
                kill(setup.signalGroup ? -pid : pid, setup.signal);
                run.signalled = true;
            }
        }
        readTerminal();
        if (!typed && master >= 0 && run.out.find("\x1b[?1049h") != std::string::npos)
            typed = write(master, setup.typed.data(), setup.typed.size()) == ssize_t(setup.typed.size());
        if (ended || waitpid(pid, &wstatus, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        // Waits for the FIFO, or a moment when there is none to read.
        pollfd fd{fifo, POLLIN, 0};
        poll(&fd, fifo >= 0 ? 1 : 0, 2);
    }
    if (fifo >= 0) {
        char buffer[65536];
        for (ssize_t n; (n = read(fifo, buffer, sizeof buffer)) > 0;) run.fifo.append(buffer, size_t(n));
        close(fifo);
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (master >= 0) {
        readTerminal();
        close(master);
        run.out.erase(std::remove(run.out.begin(), run.out.end(), '\r'), run.out.end());
    } else if (!setup.closedStdout) {
        run.out = readFile(outPath);
    }
    run.err = readFile(errPath);
    return run;
}

// What a shell command line prints on its standard output.
inline std::string command(const std::string& line) {
    std::string out;
    if (std::FILE* p = popen(line.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Lines of a text file.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The main flow's trace lines that change vectors 08h/09h or program the
// PIT, in order: what the program hooks and how it leaves the timer.
inline std::vector<std::string> hooksAndTimer(const std::string& trace) {
    std::vector<std::string> out;
    for (const std::string& line : lines(trace)) {
        const size_t at = line.find(" m ");
        if (at == std::string::npos) continue;
        const std::string event = line.substr(at + 3);
        if (event.rfind("vector ", 0) == 0 || event.rfind("out 040h", 0) == 0 || event.rfind("out 043h", 0) == 0)
            out.push_back(event);
    }
    return out;
}

}  // namespace testing_support
