/*
 * Starts a program with posix_spawnp, gathers its standard output through a pipe and reports how
 * it ended. runCaptured first reads until the output closes, then polls for the exit; both phases
 * measure against one deadline, and finding it passed leads to a kill and a final wait that reaps
 * the child. ProcessRunner::run takes the same path but keeps only the exit status.
 */
#include "update/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qb::update {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, so the early returns in runCaptured also close the pipe.
struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Gives 0 once the limit has passed, since a negative timeout makes poll wait without end. Longer
// waits are cut to 60 s, after which the caller's loop polls again.
int msLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

Result<ProcessOutput> runCaptured(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                  std::size_t maxOut) {
  if (argv.empty()) return fail("no program to run");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failErrno("pipe");
  Fd readEnd{fds[0]}, writeEnd{fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 is not close-on-exec, so it survives into the program while the
  // pipe's original descriptors close.
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail(argv[0] + ": " + std::strerror(rc));
  // While the parent holds a write end, read cannot report end of file, even after the child
  // exits.
  writeEnd.reset();

  auto until = Clock::now() + timeout;
  ProcessOutput result;
  bool timedOut = false;
  for (;;) {
    pollfd p{readEnd.fd, POLLIN, 0};
    int n = ::poll(&p, 1, msLeft(until));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && Clock::now() >= until) {
      timedOut = true;
      break;
    }
    if (n <= 0) continue;
    char buf[4096];
    ssize_t got = ::read(readEnd.fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Bytes past the cap are read and dropped, so the child does not block on a full pipe. With
    // maxOut 10 and 8 bytes kept, a read of 5 adds 2.
    std::size_t room = maxOut - std::min(maxOut, result.out.size());
    result.out.append(buf, std::min(room, static_cast<std::size_t>(got)));
  }
  int status = 0;
  // Output closed: the program is exiting, or keeps running without it until the time limit.
  while (!timedOut) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) return failErrno(argv[0]);
    if (Clock::now() >= until)
      timedOut = true;
    else
      ::usleep(2000);
  }
  if (timedOut) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (timedOut) return fail(argv[0] + ": did not finish in time");
  if (WIFSIGNALED(status)) return fail(argv[0] + ": killed by signal " + std::to_string(WTERMSIG(status)));
  // A nonzero exit status is still a successful result here; callers must look at it themselves.
  result.exitStatus = WEXITSTATUS(status);
  return result;
}

Result<int> ProcessRunner::run(const std::vector<std::string>& argv) {
  // With a cap of 0 the output is drained and none of it is kept.
  auto out = runCaptured(argv, timeout_, 0);
  if (!out) return std::unexpected(out.error());
  return out->exitStatus;
}

}  // namespace qb::update
