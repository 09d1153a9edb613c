#pragma once

#include <optional>
#include <string_view>

namespace pelto::cli {

// The cores this process may use: the CPUs in its affinity mask (taskset, a Slurm or
// container cpuset), fewer when its cgroups cap its CPU time (a Kubernetes CPU limit). At
// least one. Threads beyond it only wait for each other.
unsigned usableCoreCount();

// The whole cores a cgroup v2 `cpu.max` line ("<quota> <period>" or "max <period>") allows,
// rounded up; nothing when it sets no limit or cannot be read.
std::optional<unsigned> coresAllowedBy(std::string_view cpuMax);

} // namespace pelto::cli
