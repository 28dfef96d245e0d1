// The README's Slurm job array on a private single-node Slurm: its shards
// merged are the whole sweep's CSV; a cancelled task is the one shard that
// the merge names, and resubmitting what it says completes the sweep.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cluster/private_slurm.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using namespace std::chrono_literals;
using support::Finished;

// The README's batch script: its code block that starts with "#!/bin/sh"
// and goes on with #SBATCH lines.
std::string ReadmeArrayScript() {
  std::istringstream readme(support::FileText(QUOLBRIN_README));
  std::vector<std::string> block;
  bool inBlock = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("```", 0) == 0) {
      if (inBlock && block.size() > 1 && block[0] == "#!/bin/sh" && block[1].rfind("#SBATCH", 0) == 0) {
        std::string script;
        for (const std::string& l : block) script += l + "\n";
        return script;
      }
      inBlock = !inBlock;
      block.clear();
      continue;
    }
    if (inBlock) block.push_back(line);
  }
  return "";
}

// The value of `--option N` in `text`, 0 when it is not there.
int OptionValue(const std::string& text, const std::string& option) {
  const std::size_t at = text.find(option);
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + option.size());
}

// A small sweep, so that the array is quick: 12 runs over 8 shards.
const std::string kSweep = "--radius 18 --windows 1-2,1-3,2-2,3-5 --clocks 3 --polls-max 20000";

// Runs `command` with /bin/sh in `folder`.
Finished Shell(const std::string& folder, const std::string& command) {
  return support::RunTool({"/bin/sh", "-c", "cd '" + folder + "' && " + command}, cluster::kToolTimeout * 3);
}

// Everything under the system's Slurm and munge folders, with each entry's
// size and change time, to show that the test left them as they were.
std::map<std::string, std::string> SystemFolders() {
  std::map<std::string, std::string> seen;
  for (const char* root :
       {"/etc/slurm", "/var/lib/slurm", "/var/log/slurm", "/var/spool/slurm", "/var/spool/slurmd",
        "/var/spool/slurmctld", "/run/slurm", "/etc/munge", "/var/lib/munge", "/var/log/munge", "/run/munge"}) {
    std::error_code error;
    if (!std::filesystem::exists(root, error)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      struct stat st {};
      if (lstat(it->path().c_str(), &st) == 0)
        seen[it->path().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
                                    std::to_string(st.st_ctim.tv_nsec);
    }
  }
  return seen;
}

// The processes whose command line or environment names `folder`: what
// the cluster started and left running.
std::vector<std::string> ProcessesOf(const std::string& folder) {
  std::vector<std::string> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = readdir(proc)) {
    const std::string pid = e->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == getpid()) continue;
    const std::string cmdline = support::FileText("/proc/" + pid + "/cmdline");
    const std::string environment = support::FileText("/proc/" + pid + "/environ");
    if (cmdline.find(folder) != std::string::npos || environment.find(folder) != std::string::npos) {
      std::string shown = cmdline;
      std::replace(shown.begin(), shown.end(), '\0', ' ');
      found.push_back(pid + ": " + shown);
    }
  }
  closedir(proc);
  return found;
}

// Submits the README's script in `folder` with `sbatchOptions` before it
// and the small sweep's options after it.
Finished Submit(const std::string& folder, const std::string& sbatchOptions) {
  return Shell(folder, "exec sbatch " + sbatchOptions + " study.sbatch " + kSweep);
}

// The README's merge of the shards in `folder`.
Finished Merge(const std::string& folder) {
  return Shell(folder,
               "exec build/release/quolbrin study --merge --shard slurm/8 " + kSweep + " --out study.csv shard*.csv");
}

// A folder to submit from: the README's script, and the program where the
// script looks for it.
std::string JobFolder(const cluster::PrivateSlurm& slurm, const std::string& name, const std::string& script) {
  const std::string folder = slurm.Path(name);
  std::filesystem::create_directories(folder + "/build/release");
  std::filesystem::create_symlink(QUOLBRIN_BINARY, folder + "/build/release/quolbrin");
  std::ofstream(folder + "/study.sbatch") << script;
  return folder;
}

// What the logs of the tasks in `folder` say, for a failure.
std::string TaskLogs(const std::string& folder) {
  std::string logs;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("slurm-", 0) == 0)
      logs += e.path().filename().string() + ": " + support::FileText(e.path().string());
  return logs;
}

TEST(Slurm, TheReadmesArrayMergesIntoTheWholeSweepAndACancelledTaskIsNamed) {
  if (geteuid() != 0) {
    const char* required = std::getenv("QUOLBRIN_REQUIRE_SLURM");
    if (!required || std::string(required) != "1")
      GTEST_SKIP() << "not root: a private Slurm needs SlurmUser=root (QUOLBRIN_REQUIRE_SLURM=1 makes this a failure)";
    FAIL() << "QUOLBRIN_REQUIRE_SLURM=1, but a private Slurm needs root";
  }
  const std::string script = ReadmeArrayScript();
  ASSERT_FALSE(script.empty()) << "no batch script in README.md (a code block of #!/bin/sh and #SBATCH lines)";
  const int tasks = OptionValue(script, "#SBATCH --array=1-");
  const int cpus = OptionValue(script, "#SBATCH --cpus-per-task=");
  ASSERT_EQ(tasks, 8) << script;
  ASSERT_GT(cpus, 0) << script;
  // No variable of a Slurm job that runs this test, or of sbatch's own,
  // reaches the private cluster's jobs.
  for (char** e = environ; *e;) {
    const std::string name(*e, std::strchr(*e, '=') ? std::strchr(*e, '=') - *e : std::strlen(*e));
    if (name.rfind("SLURM_", 0) == 0 || name.rfind("SBATCH_", 0) == 0)
      unsetenv(name.c_str());
    else
      ++e;
  }
  const std::map<std::string, std::string> before = SystemFolders();
  std::string folderName;
  {
    cluster::PrivateSlurm slurm;
    folderName = slurm.dir.path.string();
    // Every task at once: the node declares the CPUs they ask for.
    const std::string started = slurm.Start(tasks * cpus);
    ASSERT_EQ(started, "");

    const Finished whole = support::RunQuolbrin({"study", "--radius", "18", "--windows", "1-2,1-3,2-2,3-5", "--clocks",
                                                 "3", "--polls-max", "20000", "--quiet"});
    ASSERT_TRUE(whole.exited && whole.status == 0) << support::Describe(whole);

    // The array as the README submits it, waited for.
    const std::string first = JobFolder(slurm, "first", script);
    const Finished array = Submit(first, "--wait");
    ASSERT_TRUE(array.exited && array.status == 0) << support::Describe(array) << TaskLogs(first);
    const Finished merged = Merge(first);
    ASSERT_TRUE(merged.exited && merged.status == 0) << support::Describe(merged);
    EXPECT_EQ(support::FileText(first + "/study.csv"), whole.out);
    // Each task said which shard it took, from its task ID.
    const std::string logs = TaskLogs(first);
    for (int task = 1; task <= tasks; ++task) {
      const std::string said =
          "quolbrin study: shard " + std::to_string(task) + " of 8 (SLURM_ARRAY_TASK_ID " + std::to_string(task) + ")";
      EXPECT_NE(logs.find(said), std::string::npos) << said << "\n" << logs;
    }

    // A second array, held while its task 3 is cancelled.
    const std::string second = JobFolder(slurm, "second", script);
    const Finished held = Submit(second, "--parsable --hold");
    ASSERT_TRUE(held.exited && held.status == 0) << support::Describe(held);
    const std::string job = held.out.substr(0, held.out.find_first_of(";\n"));
    const Finished cancel = slurm.Tool("scancel", {job + "_3"});
    ASSERT_TRUE(cancel.exited && cancel.status == 0) << support::Describe(cancel);
    const Finished release = slurm.Tool("scontrol", {"release", job});
    ASSERT_TRUE(release.exited && release.status == 0) << support::Describe(release);
    ASSERT_TRUE(slurm.AwaitJobsEnded(120s)) << TaskLogs(second);
    const Finished missing = Merge(second);
    ASSERT_TRUE(missing.exited) << support::Describe(missing);
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err,
              "quolbrin study: --merge: 2 of 12 runs missing, nothing written:\n"
              "  shard 3 of 8: 2 of its 2 runs missing (runs 2, 10)\n"
              "quolbrin study: resubmit them with the array's script and options, then merge again: sbatch "
              "--array=3 ...\n")
        << TaskLogs(second);
    EXPECT_FALSE(std::filesystem::exists(second + "/study.csv"));
    // What it says to resubmit completes the sweep.
    const Finished again = Submit(second, "--wait --array=3");
    ASSERT_TRUE(again.exited && again.status == 0) << support::Describe(again) << TaskLogs(second);
    const Finished complete = Merge(second);
    ASSERT_TRUE(complete.exited && complete.status == 0) << support::Describe(complete);
    EXPECT_EQ(support::FileText(second + "/study.csv"), whole.out);

    slurm.Stop();
    // A job step's last process may take a moment to go after its job.
    std::vector<std::string> left = ProcessesOf(folderName);
    for (int i = 0; i < 100 && !left.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      left = ProcessesOf(folderName);
    }
    EXPECT_EQ(left, std::vector<std::string>());
  }
  EXPECT_FALSE(std::filesystem::exists(folderName));
  EXPECT_EQ(SystemFolders(), before);
}

}  // namespace
