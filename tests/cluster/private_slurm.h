#pragma once
// A single-node Slurm of the test's own, in a temporary folder: munged with
// its own key and socket, slurmctld and slurmd from a slurm.conf written
// here, on ports that were free. It needs root (SlurmUser=root) and touches
// neither the system's Slurm nor its munge: every file is in the folder and
// every client finds the cluster through SLURM_CONF. Every daemon is
// stopped by its pid when the cluster ends, however the test ended.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/quolbrin.h"

namespace cluster {

using namespace std::chrono_literals;

// Generous for one command of a client; the daemons answer in milliseconds.
inline constexpr std::chrono::milliseconds kToolTimeout{60000};
// How long a daemon has to come up.
inline constexpr std::chrono::seconds kStartTimeout{30};

// The program `name` on PATH or in the system's sbin folders; "" when none.
inline std::string Which(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/local/sbin";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t colon = std::min(path.find(':', start), path.size());
    const std::string candidate = path.substr(start, colon - start) + "/" + name;
    if (colon > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return "";
}

// A port on the loopback that nothing listens on now.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

// The last line of a log that is not blank.
inline std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  return last.empty() ? "(its log " + path + " is empty)" : last;
}

struct Daemon {
  std::string name;
  pid_t pid = -1;
  std::string log;  // its standard output and error
};

struct PrivateSlurm {
  support::TempDir dir;
  std::string conf, socket;
  std::vector<Daemon> daemons;  // in the order started

  PrivateSlurm() = default;
  PrivateSlurm(const PrivateSlurm&) = delete;
  PrivateSlurm& operator=(const PrivateSlurm&) = delete;
  ~PrivateSlurm() { Stop(); }

  std::string Path(const std::string& name) const { return dir.file(name); }

  // Starts `arguments` in the foreground of its own, its output appended to
  // `log`; false when it cannot be started.
  bool Spawn(const std::string& name, const std::vector<std::string>& arguments, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    daemons.push_back({name, pid, log});
    return true;
  }

  // Waits until `up` holds for the daemon started last; "" when it does,
  // else why not, with the daemon's own last log line.
  template <typename Up>
  std::string AwaitUp(Up up) {
    Daemon& d = daemons.back();
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;) {
      int status = 0;
      if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
        d.pid = -1;
        return d.name + " ended at start: " + LastLine(d.log);
      }
      if (up()) return "";
      if (std::chrono::steady_clock::now() > deadline)
        return d.name + " not up within " + std::to_string(kStartTimeout.count()) + " s: " + LastLine(d.log);
      std::this_thread::sleep_for(100ms);
    }
  }

  // A client of this cluster to its end.
  support::Finished Tool(const std::string& name, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), Which(name));
    return support::RunTool(arguments, kToolTimeout);
  }

  // Starts the three daemons; "" when all are up, else what failed.
  std::string Start(int cpus) {
    if (dir.path.empty()) return "no temporary folder";
    for (const char* tool : {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "scontrol", "sinfo"})
      if (Which(tool).empty()) return std::string(tool) + " is not installed (scripts/install-deps installs it)";
    // munged refuses a socket in a folder that others cannot enter, or may
    // write to.
    chmod(dir.path.c_str(), 0755);
    for (const char* folder : {"munge", "state", "spool", "log"}) std::filesystem::create_directory(Path(folder));
    const std::string key = Path("munge/munge.key");
    {
      std::ifstream random("/dev/urandom", std::ios::binary);
      std::string bytes(1024, '\0');
      random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      std::ofstream(key, std::ios::binary) << bytes;
      chmod(key.c_str(), 0600);
    }
    socket = Path("munge/munge.socket");
    if (!Spawn("munged",
               {Which("munged"), "--foreground", "--socket=" + socket, "--key-file=" + key,
                "--pid-file=" + Path("munge/munged.pid"), "--seed-file=" + Path("munge/munged.seed"),
                "--log-file=" + Path("log/munged.file.log")},
               Path("log/munged.log")))
      return "munged could not be started";
    if (std::string why = AwaitUp([&] { return std::filesystem::exists(socket); }); !why.empty()) return why;

    const int controller = FreePort(), node = FreePort();
    if (controller < 0 || node < 0 || controller == node) return "no free ports on the loopback";
    conf = Path("slurm.conf");
    std::ofstream(conf) << "ClusterName=quolbrin\n"
                        << "SlurmctldHost=localhost\n"
                        << "SlurmctldPort=" << controller << "\nSlurmdPort=" << node << "\n"
                        << "SlurmUser=root\nSlurmdUser=root\n"
                        << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << socket << "\n"
                        << "ProctrackType=proctrack/pgid\nTaskPlugin=task/none\n"
                        << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
                        << "JobCompType=jobcomp/none\nMailProg=/bin/true\nMpiDefault=none\n"
                        << "SchedulerType=sched/builtin\nSelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
                        << "StateSaveLocation=" << Path("state") << "\nSlurmdSpoolDir=" << Path("spool") << "\n"
                        << "SlurmctldPidFile=" << Path("slurmctld.pid") << "\nSlurmdPidFile=" << Path("slurmd.pid")
                        << "\n"
                        // The node has as many CPUs as the README's tasks ask for, whatever the machine has.
                        << "SlurmdParameters=config_overrides\nReturnToService=2\n"
                        // sbatch --wait looks every 2 s, not 2 s and then 8 s, with finished jobs kept for so short.
                        << "MinJobAge=4\n"
                        << "NodeName=quolbrin NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=" << cpus
                        << " State=UNKNOWN\n"
                        << "PartitionName=test Nodes=quolbrin Default=YES MaxTime=INFINITE State=UP\n";
    setenv("SLURM_CONF", conf.c_str(), 1);

    if (!Spawn("slurmctld", {Which("slurmctld"), "-D", "-f", conf}, Path("log/slurmctld.log")))
      return "slurmctld could not be started";
    auto ping = [&] {
      const support::Finished r = Tool("scontrol", {"ping"});
      return r.exited && r.status == 0 && r.out.find("is UP") != std::string::npos;
    };
    if (std::string why = AwaitUp(ping); !why.empty()) return why;

    if (!Spawn("slurmd", {Which("slurmd"), "-D", "-f", conf, "-N", "quolbrin"}, Path("log/slurmd.log")))
      return "slurmd could not be started";
    auto idle = [&] {
      const support::Finished r = Tool("sinfo", {"-h", "-N", "-o", "%T"});
      return r.exited && r.status == 0 && r.out.rfind("idle", 0) == 0;
    };
    return AwaitUp(idle);
  }

  // Whether the cluster holds no job that is still to run or running.
  bool Idle() const {
    const support::Finished r = Tool("squeue", {"-h", "-o", "%i"});
    return r.exited && r.status == 0 && r.out.empty();
  }

  // Waits until every job has ended; false after `timeout`.
  bool AwaitJobsEnded(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Idle()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(200ms);
    }
    return true;
  }

  // Cancels what is left, then ends the daemons, the last started first,
  // each by its pid: SIGTERM, and SIGKILL after 10 s.
  void Stop() {
    if (daemons.size() >= 2 && daemons[1].pid > 0) {
      Tool("scancel", {"--user=root"});
      AwaitJobsEnded(10s);
    }
    for (auto d = daemons.rbegin(); d != daemons.rend(); ++d) {
      if (d->pid <= 0) continue;
      kill(d->pid, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      int status = 0;
      while (waitpid(d->pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(d->pid, SIGKILL);
          waitpid(d->pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
      d->pid = -1;
    }
  }
};

}  // namespace cluster
