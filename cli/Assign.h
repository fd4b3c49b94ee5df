// assign: addresses from a pool for several devices at once. What needs no network: its
// options, the pool on the adapter, which listed devices it takes and the plan rows it applies.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/Plan.h"
#include "engine/AddressPool.h"
#include "engine/Conflicts.h"
#include "protocol/DeviceInfo.h"

namespace netvane::cli {

struct AssignRequest {
    std::uint32_t First = 0;
    std::optional<std::uint32_t> Mask;     // without it, the adapter's prefix
    std::optional<std::uint32_t> Gateway;  // without it, none
    bool Dns = false;                      // without --dns the devices keep their DNS servers
    std::optional<std::uint32_t> Dns1, Dns2;
    enum class Selection { Every, Shared, Model, Macs } Select = Selection::Every;
    std::string ModelPattern;
    std::vector<std::array<std::uint8_t, 6>> Macs;  // in the order given
    bool PlanOnly = false;
};

// The options of assign besides --interface, --restart-wait and those of apply's report.
QList<QCommandLineOption> assignOptions();

// The request of the arguments after "assign" (FIRST, then MACs): "" with the request, or the
// message that refuses them (nothing is then sent).
std::string readAssignRequest(const QCommandLineParser& p, const QStringList& positional,
                              AssignRequest& r);

// The pool on the adapter the devices are found on: FIRST in the subnet of --mask or, without
// it, of the adapter's first address (then FIRST must lie in it). "" with the pool, or why not.
std::string poolFor(const AssignRequest& r, const AdapterAddresses& adapter, PoolSettings& pool);

// A shell-style wildcard (*, ?, [...]) over the whole model text, in any case.
bool ModelMatches(const std::string& pattern, const std::string& model);

// The listed devices the request takes, as indexes in list order (the MACs in the order given).
// A MAC that no listed device has goes to `missing` (as text).
std::vector<int> chooseDevices(const std::vector<DEVICE_INFO>& devices, const AssignRequest& r,
                               const AdapterAddresses& adapter, std::vector<std::string>& missing);

// The plan row that gives `device` its pool `address`, as `set --ip A --mask M [--gateway G]
// [--dns ...]` asks it: with the pool's DNS servers when `dns` (and the device has DNS settings),
// else the device's DNS kept.
PlanRow poolRow(const DEVICE_INFO& device, std::uint32_t address, const PoolSettings& pool,
                bool dns, int line);

}  // namespace netvane::cli
