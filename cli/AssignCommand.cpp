// assign: consecutive free addresses from a pool for several devices, applied as apply applies a
// plan.
#include <QCommandLineParser>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cli/Assign.h"
#include "cli/CommandSupport.h"
#include "cli/Plan.h"
#include "engine/AddressPool.h"
#include "engine/DeviceText.h"
#include "engine/Text.h"

namespace netvane::cli {

namespace {

// How the left-out devices and the skipped addresses are named on standard error.
std::string nameOf(const DEVICE_INFO& device) {
    // For example, "MAC (name cell)": the MAC comes first because the name cell can be empty or
    // repeated across devices.
    return MacText(device.Mac) + " (" + NameCellText(device) + ")";
}

// The adapter the devices are looked for on: --interface, else the first listed adapter whose
// subnet holds FIRST, else the first listed one.
int adapterFor(const QString& requested, std::uint32_t first, AdapterRecord& out) {
    // FIRST's subnet is searched only when no interface was requested. A requested name, or no
    // match at all, is handed to chooseAdapter, which validates the name or falls back to the
    // first listed adapter.
    if (requested.isEmpty()) {
        for (const AdapterRecord& a : ListedAdapters()) {
            if (OnAdapterSubnet(first, addressesOf(a))) {
                out = a;
                return kOk;
            }
        }
    }
    return chooseAdapter(requested, out);
}

}  // namespace

// Built once, on the first call.
const CommandDescription& assignCommand() {
    static const CommandDescription command = [] {
        CommandDescription s{
            "assign",
            "assign FIRST [--mask M] [--gateway G] [--dns A[,B]] [--interface IF]\n"
            "           [--only-shared | --model PATTERN | MAC ...] [--plan-only]\n"
            "           [--restart-wait SECONDS] [--dry-run] [--force] [--json]",
            "Gives the devices found consecutive free fixed IPv4 addresses from FIRST upwards in\n"
            "its subnet (--mask; by default the adapter's subnet, which must hold FIRST): every\n"
            "listed device, or those whose address another listed device has too (--only-shared),\n"
            "those of a model (--model), or the MACs given, in the list's order (MACs: in the\n"
            "order given). Addresses of other listed devices, this computer's, the network and\n"
            "broadcast addresses and any that another host answers for (asked of the network)\n"
            "are skipped; a device keeps its address when it is its own, so a second run changes\n"
            "nothing. Every device gets the mask, the gateway (--gateway; by default none) and,\n"
            "with --dns, the DNS servers; its IPv6 settings and, without --dns, its DNS servers\n"
            "stay. Locked devices, devices that cannot take a fixed address and devices for\n"
            "which no address is left are named on standard error and make the exit status 1.\n"
            "--plan-only prints the plan as a plan for apply and sends nothing; otherwise the\n"
            "plan is applied as apply applies one (the messages name its lines as --plan-only\n"
            "prints them; see apply --help).",
            assignOptions()};
        // Added here instead of taken from commonOptions because its default depends on FIRST.
        s.Options.append({"interface",
                          "The adapter's interface (default: the first listed one whose subnet "
                          "holds FIRST, else the first listed one).",
                          "IF"});
        s.Options.append(restartWaitOption());
        s.Options.append(
            {{"dry-run",
              "Print, per device, \"unchanged\" or what would change; send no configuration."},
             {"force", "Send settings that look like a slip (see set --help)."},
             {"json", "Print the report as JSON (as apply does)."}});
        return s;
    }();
    return command;
}

// Everything that can refuse the input (request, restart wait, adapter and pool) is checked before
// a socket opens, so refused input sends nothing.
int cmdAssign(const QStringList& args) {
    QCommandLineParser p;
    QStringList positional;
    // A result of -1 means parsing succeeded; kOk after help or a bad-input status ends the
    // command.
    if (const int rc = parseCommand(p, assignCommand(), args, positional); rc >= 0)
        return rc;
    AssignRequest request;
    if (const std::string refused = readAssignRequest(p, positional, request); !refused.empty())
        return badInput(refused);
    std::uint32_t restartWait = 0;
    if (!readRestartWait(p, restartWait))
        return kBadInput;
    AdapterRecord adapter;
    if (const int rc = adapterFor(p.value("interface"), request.First, adapter))
        return rc;
    const AdapterAddresses own = addressesOf(adapter);
    PoolSettings pool;
    if (const std::string refused = poolFor(request, own, pool); !refused.empty())
        return badInput(refused);

    // With everyUp false, exactly one adapter is chosen, so when this succeeds, Sessions.front()
    // below is that adapter's session.
    AdapterSessions opened;
    if (const int rc =
            openSessions(QString::fromStdString(adapter.name), false, progressWanted(), opened))
        return rc;
    if (const int rc = discoverForConfiguration(opened, 0))
        return rc;
    const std::vector<DEVICE_INFO> devices = devicesOf(opened.Sessions.front()->Table());
    const int count = static_cast<int>(devices.size());
    std::vector<std::string> missing;
    // chosen holds indexes into devices; PlanPoolAddresses and the plan's PoolChoice::Index refer
    // to the same list.
    const std::vector<int> chosen = chooseDevices(devices, request, own, missing);
    bool leftOut = !missing.empty();
    for (const std::string& mac : missing)
        error(mac + ": no such device answered on " + adapter.name + "; left out");

    // Plan, ask the network about the addresses planned, plan again without those a host holds,
    // until every planned address has been asked about.
    std::set<std::uint32_t> inUse, asked;
    std::vector<PoolChoice> plan;
    // Each pass plans again while avoiding the addresses some host has claimed, then asks only
    // about addresses not asked before. For example, if pass 1 plans .10 and .11 and a host
    // answers for .10, pass 2 plans without .10, and only its new addresses are asked about. The
    // loop ends once a pass has no unasked address to send.
    for (;;) {
        plan = PlanPoolAddresses(devices.data(), count, chosen, pool, own, inUse);
        std::vector<DEVICE_INFO> targets;
        std::vector<IP_SETTINGS> settings;
        for (const PoolChoice& c : plan) {
            if (c.Reason != LeftOut::No || asked.count(c.Address) != 0)
                continue;
            asked.insert(c.Address);
            targets.push_back(devices[std::size_t(c.Index)]);
            settings.push_back(PoolDeviceSettings(targets.back(), c.Address, pool));
        }
        if (targets.empty())
            break;
        // found runs parallel to targets and settings; an empty entry means no other host answered
        // for that address.
        const std::vector<std::string> found = addressesInUse(adapter, targets, settings);
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i].empty())
                continue;
            // Adding the asked address to inUse is what makes the next PlanPoolAddresses skip it.
            inUse.insert(PackIpv4(settings[i].IpAddress));
            error(found[i] + " Skipped.");
        }
    }

    std::vector<PlanRow> rows;
    for (const PoolChoice& c : plan) {
        const DEVICE_INFO& device = devices[std::size_t(c.Index)];
        if (c.Reason != LeftOut::No) {
            leftOut = true;
            error(nameOf(device) + ": left out: " + LeftOutText(c.Reason, pool));
            continue;
        }
        rows.push_back(
            poolRow(device, c.Address, pool, request.Dns, static_cast<int>(rows.size()) + 2));
    }
    // The plan is printed even when it is empty; any left-out or missing device still makes the
    // status kFailed.
    if (request.PlanOnly) {
        print(PlanCsv(rows));
        return leftOut ? kFailed : kOk;
    }
    // With nothing to apply, a message is printed only when no device was chosen and no MAC was
    // missing; the other cases were already named above. The exit status is kOk only for
    // --only-shared when no device shares its address; for example, a --model that matches nothing
    // gives kFailed.
    if (rows.empty()) {
        if (chosen.empty() && missing.empty())
            error(request.Select == AssignRequest::Selection::Shared
                      ? "no listed device shares its address; nothing sent"
                      : "no device found to assign an address to; nothing sent");
        if (p.isSet("json"))
            print(ConfigureJson(infoOf(adapter), p.isSet("dry-run"), {}));
        const bool nothingToDo =
            chosen.empty() && missing.empty() && request.Select == AssignRequest::Selection::Shared;
        return nothingToDo ? kOk : kFailed;
    }
    ApplyRun run;
    run.Source = "plan";
    run.RestartWaitMs = restartWait;
    run.DryRun = p.isSet("dry-run");
    run.Force = p.isSet("force");
    run.Json = p.isSet("json");
    // Marks that the planned addresses were already asked of the network in the loop above.
    run.AddressesAsked = true;
    const int status = applyRows(opened, rows, run);
    // A successful apply still gives kFailed when any device was left out; a failing status from
    // applyRows is kept as is.
    return status == kOk && leftOut ? kFailed : status;
}

}  // namespace netvane::cli
