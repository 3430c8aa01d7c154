/*
 * Estimates how many more bytes the process can take and throws EOutOfMemory when a request is
 * larger. CheckAffordable gathers the limits afresh on each call, from the provider if one is set,
 * else from /proc, the cgroup files and getrlimit. AffordableBytes then reduces them to the
 * smallest headroom, less a reserve. A limit that cannot be read stays empty and does not
 * constrain the result.
 */
#include "base/MemoryLimits.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "base/FloatErrors.h"

namespace DravikBase {

namespace {

// Stands in for ReadMemoryLimits while set; storing an empty function brings the system's readings
// back.
std::function<TMemoryLimits()> gProvider;

// A number of bytes from a cgroup file; "max" and v1's "unlimited" (a value
// near 2^63) are no limit.
std::optional<std::uint64_t> ReadCgroupValue(const std::string& path) {
  std::ifstream file(path);
  std::string text;
  if (!(file >> text) || text == "max") return std::nullopt;
  // stoull throws on text that is not a number or does not fit; both count as no limit.
  try {
    const unsigned long long value = std::stoull(text);
    if (value >= (1ULL << 62)) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

// A "Name:   value kB" line of a /proc file, in bytes.
std::optional<std::uint64_t> ReadProcKilobytes(const char* path, const std::string& name) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The colon is part of the match, so a longer field name with the same beginning is passed
    // over.
    if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
    std::istringstream fields(line.substr(name.size() + 1));
    unsigned long long kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024ULL;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ResourceLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// The tightest memory limit of the process's control group and its
// ancestors, with that group's usage. v2 has one hierarchy ("0::/path");
// v1 names its memory controller ("N:memory:/path").
void ReadCgroup(TMemoryLimits& limits) {
  std::ifstream self("/proc/self/cgroup");
  std::string line;
  while (std::getline(self, line)) {
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    // Without any colon, first + 1 wraps to 0; the second search is still valid and the line is
    // dropped here.
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    const bool v2 = line.compare(0, first, "0") == 0 && controllers.empty();
    const bool v1 = controllers.find("memory") != std::string::npos;
    if (!v2 && !v1) continue;
    const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
    const char* limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
    // Inside a container the group's own folder is often the mount's root,
    // so the walk ends with the root itself.
    for (;;) {
      const std::string folder = root + (path == "/" ? "" : path);
      const auto limit = ReadCgroupValue(folder + limitFile);
      // Usage comes from the same group as the limit, because the two are subtracted later. On
      // equal limits the deeper group stays.
      if (limit && (!limits.CgroupLimit || *limit < *limits.CgroupLimit)) {
        limits.CgroupLimit = limit;
        limits.CgroupUsage = ReadCgroupValue(folder + usageFile);
      }
      if (path.empty() || path == "/") break;
      const auto slash = path.rfind('/');
      // "/a/b" becomes "/a", then "/", which is tried as the bare root before the loop ends.
      path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    // Without a limit here, a later line may still name another hierarchy that has one.
    if (limits.CgroupLimit) return;
  }
}

}  // namespace

TMemoryLimits ReadMemoryLimits() {
  TMemoryLimits limits;
  limits.Available = ReadProcKilobytes("/proc/meminfo", "MemAvailable");
  ReadCgroup(limits);
  limits.AddressSpaceLimit = ResourceLimit(RLIMIT_AS);
  if (limits.AddressSpaceLimit)
    limits.AddressSpaceUsed = ReadProcKilobytes("/proc/self/status", "VmSize");
  limits.DataLimit = ResourceLimit(RLIMIT_DATA);
  if (limits.DataLimit) limits.DataUsed = ReadProcKilobytes("/proc/self/status", "VmData");
  return limits;
}

long double AffordableBytes(const TMemoryLimits& limits) {
  long double least = std::numeric_limits<long double>::max();
  const auto headroom = [&](const std::optional<std::uint64_t>& limit,
                            const std::optional<std::uint64_t>& used) {
    if (!limit) return;
    const long double free =
        static_cast<long double>(*limit) - static_cast<long double>(used.value_or(0));
    // Usage can exceed its limit; the headroom is then zero, not negative.
    least = std::min(least, std::max(free, 0.0L));
  };
  headroom(limits.Available, std::uint64_t{0});  // already what is free
  headroom(limits.CgroupLimit, limits.CgroupUsage);
  headroom(limits.AddressSpaceLimit, limits.AddressSpaceUsed);
  headroom(limits.DataLimit, limits.DataUsed);
  if (least == std::numeric_limits<long double>::max()) return least;
  // With 1024 MiB of headroom, an eighth (128) and a further 32 are held back, leaving 864 MiB.
  // Below about 36.6 MiB nothing is left.
  return std::max(least - least / 8 - 32.0L * 1024 * 1024, 0.0L);
}

void CheckAffordable(long double bytes) {
  const TMemoryLimits limits = gProvider ? gProvider() : ReadMemoryLimits();
  // Written as a negation so that a NaN size is refused as well.
  if (!(bytes <= AffordableBytes(limits))) throw EOutOfMemory();
}

void SetMemoryLimitsProvider(std::function<TMemoryLimits()> provider) {
  gProvider = std::move(provider);
}

}  // namespace DravikBase
