// Runs a command several times and prints the median wall time in seconds and the
// largest resident size in kilobytes, "MEDIAN MAX_RSS". Before each timed run a
// set-up command runs untimed (to put a page back, say). Standard input is empty,
// standard output and standard error are dropped.
// Usage: run_timed RUNS SETUP COMMAND   (SETUP and COMMAND are run by /bin/sh -c;
//        an empty SETUP does nothing)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the shell command; false when it could not run or did not exit with 0.
bool Run(const std::string& command, long* maxRssKb) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (maxRssKb != nullptr) *maxRssKb = std::max(*maxRssKb, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: run_timed RUNS SETUP COMMAND\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string setup = argv[2], command = argv[3];
    std::vector<double> seconds;
    long maxRss = 0;
    for (int i = 0; i < runs; ++i) {
        if (!setup.empty() && !Run(setup, nullptr)) {
            std::fprintf(stderr, "run_timed: the set-up failed: %s\n", setup.c_str());
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!Run(command, &maxRss)) {
            std::fprintf(stderr, "run_timed: the command failed: %s\n", command.c_str());
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.4f %ld\n", seconds[seconds.size() / 2], maxRss);
    return 0;
}
