// What the process can really allocate, checked before a large piece of work
// allocates anything.
//
// Linux grants large allocations lazily and kills the process when their
// pages are touched beyond what it may hold, so a size is compared up front
// with the least of the machine's available memory, the limit of the
// process's control group and its own resource limits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace DravikBase {

/// The figures the check reads; an absent one is unknown or unlimited.
/// All in bytes.
struct TMemoryLimits {
  std::optional<std::uint64_t> Available{};    ///< MemAvailable of /proc/meminfo
  std::optional<std::uint64_t> CgroupLimit{};  ///< memory.max (v2) or memory.limit_in_bytes (v1)
  std::optional<std::uint64_t> CgroupUsage{};  ///< memory.current or memory.usage_in_bytes
  std::optional<std::uint64_t> AddressSpaceLimit{};  ///< RLIMIT_AS
  std::optional<std::uint64_t> AddressSpaceUsed{};   ///< VmSize of /proc/self/status
  std::optional<std::uint64_t> DataLimit{};          ///< RLIMIT_DATA
  std::optional<std::uint64_t> DataUsed{};           ///< VmData of /proc/self/status
};

/// The system's figures for this process now.
TMemoryLimits ReadMemoryLimits();

/// Bytes the process can still take: the least headroom of the limits (a
/// limit less its use), less a margin of an eighth and 32 MiB for what the
/// program allocates besides. Without any known limit, the largest value.
long double AffordableBytes(const TMemoryLimits& limits);

/// Throws EOutOfMemory ("Out of memory") when bytes more cannot be had.
void CheckAffordable(long double bytes);

/// Replaces where CheckAffordable takes the limits from; tests inject their
/// own. An empty function restores the system's figures.
void SetMemoryLimitsProvider(std::function<TMemoryLimits()> provider);

}  // namespace DravikBase
