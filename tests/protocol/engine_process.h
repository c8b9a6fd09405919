// Runs the built engine as a child process and talks to it over pipes, the
// way a front end does. Every read has a timeout, so a silent or hung engine
// fails the test instead of stalling it. Header-only, so that the fast and
// the deep test programs can both use it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef OSTREL_PROGRAM_PATH
#error "OSTREL_PROGRAM_PATH must name the engine program"
#endif

// Milliseconds on a steady clock, for measuring how long a command takes.
inline long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class EngineProcess {
 public:
  // What the engine gets as its standard input.
  enum Input { PIPE_INPUT, EMPTY_INPUT, CLOSED_INPUT, TERMINAL_INPUT };

  explicit EngineProcess(const std::vector<std::string>& args = {}, Input input = PIPE_INPUT);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Writes one command line (the line feed is added).
  void Send(const std::string& line) { SendText(line + "\n"); }
  // Writes text as it is.
  void SendText(const std::string& text);
  // Ends the engine's standard input.
  void CloseInput();

  // The next output line, without its line feed; false on timeout or at the
  // end of the output.
  bool ReadLine(std::string* line, int timeoutMs);
  // Reads until a line that starts with prefix arrives and returns it in
  // *found; every line read, the last included, is appended to *seen.
  bool WaitFor(const std::string& prefix, int timeoutMs, std::string* found = nullptr,
               std::vector<std::string>* seen = nullptr);
  // Lines printed within ms (used to show that nothing was said).
  std::vector<std::string> Drain(int ms);

  // Waits for the engine to end; its exit status, or -1 when it was still
  // running after timeoutMs (it is then killed) or did not exit normally.
  int WaitExit(int timeoutMs);

 private:
  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  int terminal_ = -1;    // the controlling side of a pseudo terminal
  std::string pending_;  // output read but not yet handed out as lines
  bool ended_ = false;
};

namespace engine_process_detail {

inline int OpenTerminal(std::string* slaveName) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  *slaveName = ptsname(master);
  return master;
}

}  // namespace engine_process_detail

inline EngineProcess::EngineProcess(const std::vector<std::string>& args, Input input) {
  signal(SIGPIPE, SIG_IGN);  // a dead engine must fail the test, not kill it
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::string slaveName;
  if (input == TERMINAL_INPUT) {
    terminal_ = engine_process_detail::OpenTerminal(&slaveName);
    if (terminal_ < 0) throw std::runtime_error("pseudo terminal");
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(OSTREL_PROGRAM_PATH));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    switch (input) {
      case PIPE_INPUT:
        dup2(in[0], 0);
        break;
      case EMPTY_INPUT: {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        break;
      }
      case CLOSED_INPUT:
        close(0);
        break;
      case TERMINAL_INPUT: {
        setsid();
        int slave = open(slaveName.c_str(), O_RDWR);
        dup2(slave, 0);
        break;
      }
    }
    dup2(out[1], 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toEngine_ = in[1];
  fromEngine_ = out[0];
  if (input != PIPE_INPUT) CloseInput();
}

inline EngineProcess::~EngineProcess() {
  CloseInput();
  if (fromEngine_ >= 0) close(fromEngine_);
  if (terminal_ >= 0) close(terminal_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

inline void EngineProcess::SendText(const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0 && toEngine_ >= 0) {
    ssize_t n = write(toEngine_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the engine is gone; the next read says so
    data += n;
    left -= n;
  }
}

inline void EngineProcess::CloseInput() {
  if (toEngine_ >= 0) close(toEngine_);
  toEngine_ = -1;
}

inline bool EngineProcess::ReadLine(std::string* line, int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    size_t lf = pending_.find('\n');
    if (lf != std::string::npos) {
      *line = pending_.substr(0, lf);
      pending_.erase(0, lf + 1);
      return true;
    }
    if (ended_) return false;
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    struct pollfd pfd = {fromEngine_, POLLIN, 0};
    int ready = poll(&pfd, 1, (int)left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buf[4096];
    ssize_t n = read(fromEngine_, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    pending_.append(buf, n);
  }
}

inline bool EngineProcess::WaitFor(const std::string& prefix, int timeoutMs, std::string* found,
                                   std::vector<std::string>* seen) {
  long long deadline = NowMs() + timeoutMs;
  std::string line;
  while (ReadLine(&line, (int)std::max(0LL, deadline - NowMs()))) {
    if (seen != nullptr) seen->push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (found != nullptr) *found = line;
      return true;
    }
  }
  return false;
}

inline std::vector<std::string> EngineProcess::Drain(int ms) {
  std::vector<std::string> lines;
  long long deadline = NowMs() + ms;
  std::string line;
  while (ReadLine(&line, (int)std::max(0LL, deadline - NowMs()))) lines.push_back(line);
  return lines;
}

inline int EngineProcess::WaitExit(int timeoutMs) {
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (NowMs() >= deadline) return -1;  // the destructor kills it
    usleep(5000);
  }
}

// The FEN that "d" shows for the game position, "(no Fen line)" if none.
inline std::string ShownFen(EngineProcess* engine, int timeoutMs) {
  std::string line;
  engine->Send("d");
  if (!engine->WaitFor("Fen: ", timeoutMs, &line)) return "(no Fen line)";
  engine->WaitFor("Key: ", timeoutMs);
  return line.substr(5);
}
