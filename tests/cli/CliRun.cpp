/*
 * Runs the netvane-cli binary at NETVANE_CLI_PATH through the shell, with standard input from
 * /dev/null. Standard output and standard error go into temporary files named after the process,
 * which are read back and then removed. Small helpers read a whole file, split text into lines and
 * check the shape of a UTC timestamp.
 */
#include "tests/cli/CliRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace netvane::testing {

// A file that cannot be opened yields an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

CliResult RunCli(const std::string& args, const std::string& stdoutTo) {
    // The process id in the name keeps tests running in separate processes from sharing capture
    // files.
    const std::string out = "/tmp/nvcli-out-" + std::to_string(getpid());
    const std::string err = "/tmp/nvcli-err-" + std::to_string(getpid());
    // The stdout file is created empty first, so Slurp reads "" rather than stale text when
    // stdoutTo sends output elsewhere.
    std::ofstream(out).close();
    const int rc =
        std::system((std::string(NETVANE_CLI_PATH) + " " + args + " " +
                     (stdoutTo.empty() ? ">" + out : stdoutTo) + " 2>" + err + " </dev/null")
                        .c_str());
    CliResult r;
    // std::system gives -1 when no shell could be started; otherwise WEXITSTATUS extracts the
    // program's exit code.
    r.Code = rc == -1 ? -1 : WEXITSTATUS(rc);
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Only the shape is checked, 20 characters with digits and separators in place, so an out-of-range
// value such as month 13 still passes.
bool IsIsoTime(const std::string& t) {
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (t[i] < '0' || t[i] > '9')
            return false;
    }
    return true;
}

}  // namespace netvane::testing
