"""Reads the main dialog over AT-SPI, as a screen reader does: finds every control of the
window, in the order the tree lists them (depth first), by its name and role, checks that each
sits where it belongs (in the window itself, or inside its settings group and the frame of the
radio button that heads its fields), and checks the enabled and checked states the dialog has
without a network adapter. A nameless filler (the container of the two settings groups) is
passed through as if its children were its parent's.

With --adapter IF the dialog runs on adapter IF where nobody answers: the check waits for the
status line to say so and finds the sweep button, enabled.

With --found N IF ADDRESS the dialog runs on adapter IF (address ADDRESS) where N devices
answer: the check waits for the status line to report them and for N rows in the list."""
import sys
import time

import pyatspi

TITLE = "Network Device Netvane"

LABEL, PANEL, RADIO, TEXT, BUTTON = "label", "panel", "radio button", "text", "push button"
LIST_ROLES = ("tree", "tree table", "table", "list")

# (control, roles, name, enabled, checked, container); None: not looked at. A control is a
# number, or a key for the frames without a caption; the container is the control it sits in,
# None for the window itself. Without an adapter only Exit and About can be used; the radio
# buttons are disabled and unchecked. The IPv6 group's gateway and DNS fields have names of
# their own, apart from the IPv4 group's.
TEMPLATE_102 = [
    (1036, LABEL, "Device list:", True, None, None),
    (1127, LIST_ROLES, "Device list:", False, None, None),
    (1129, "progress bar", "Progress", None, None, None),
    (1034, LABEL, "Protocol:", False, None, None),
    (1031, "combo box", "Protocol:", False, None, None),
    (1035, LABEL, "Network adapter:", False, None, None),
    (1015, "combo box", "Network adapter not found.", False, None, None),
    (1033, PANEL, "IPv4 settings", False, None, None),
    (1132, RADIO, "Obtain an IP address automatically", False, False, 1033),
    (1134, RADIO, "Auto", None, False, 1033),
    ("ipv4 address", PANEL, "Use the following IP address:", None, None, 1033),
    (1133, RADIO, "Use the following IP address:", False, False, "ipv4 address"),
    (1021, LABEL, "IP address:", None, None, "ipv4 address"),
    (1128, PANEL, "IP address:", None, None, "ipv4 address"),
    (1023, LABEL, "Subnet mask:", None, None, "ipv4 address"),
    (1131, PANEL, "Subnet mask:", None, None, "ipv4 address"),
    (1025, LABEL, "Default gateway:", None, None, "ipv4 address"),
    (1130, PANEL, "Default gateway:", None, None, "ipv4 address"),
    (1135, RADIO, "Obtain DNS server address automatically", False, False, 1033),
    ("ipv4 dns", PANEL, "Use the following DNS server addresses:", None, None, 1033),
    (1136, RADIO, "Use the following DNS server addresses:", False, False, "ipv4 dns"),
    (1027, LABEL, "Preferred DNS server:", None, None, "ipv4 dns"),
    (1137, PANEL, "Preferred DNS server:", None, None, "ipv4 dns"),
    (1029, LABEL, "Alternate DNS server:", None, None, "ipv4 dns"),
    (1138, PANEL, "Alternate DNS server:", None, None, "ipv4 dns"),
    (1032, PANEL, "IPv6 settings", None, None, None),
    (1139, RADIO, "Obtain an IPv6 address automatically (DHCP)", False, False, 1032),
    ("ipv6 address", PANEL, "Use the following IPv6 address:", None, None, 1032),
    (1140, RADIO, "Use the following IPv6 address:", False, False, "ipv6 address"),
    (1022, LABEL, "IPv6 address:", None, None, "ipv6 address"),
    (1016, TEXT, "IPv6 address:", None, None, "ipv6 address"),
    (1024, LABEL, "Subnet prefix length:", None, None, "ipv6 address"),
    (1017, TEXT, "Subnet prefix length:", None, None, "ipv6 address"),
    (1026, LABEL, "Default gateway:", None, None, "ipv6 address"),
    (1020, TEXT, "IPv6 default gateway", None, None, "ipv6 address"),
    (1144, RADIO, "Obtain DNS server address automatically", False, False, 1032),
    ("ipv6 dns", PANEL, "Use the following DNS server addresses:", None, None, 1032),
    (1145, RADIO, "Use the following DNS server addresses:", False, False, "ipv6 dns"),
    (1028, LABEL, "Preferred DNS server:", None, None, "ipv6 dns"),
    (1018, TEXT, "IPv6 preferred DNS server", None, None, "ipv6 dns"),
    (1030, LABEL, "Alternate DNS server:", None, None, "ipv6 dns"),
    (1019, TEXT, "IPv6 alternate DNS server", None, None, "ipv6 dns"),
    (1125, BUTTON, "Enumerate", False, None, None),
    (1146, BUTTON, "Sweep...", False, None, None),
    (1126, BUTTON, "Set IP", False, None, None),
    (1, BUTTON, "Exit", True, None, None),
    (1124, BUTTON, "About", True, None, None),
    (1147, "status bar", "", None, None, None),
]

NOBODY = "No device answered on %s. Check the adapter and the firewall, or sweep the subnet."

# Captionless controls and the label that labels them (the static text before them).
LABELLED_BY = {1016: "IPv6 address:", 1017: "Subnet prefix length:", 1015: "Network adapter:",
               1128: "IP address:"}


def find_dialog(deadline):
    while time.time() < deadline:
        try:
            for app in pyatspi.Registry.getDesktop(0):
                for win in app or []:
                    if win is not None and win.name == TITLE:
                        return win
        except Exception as e:  # the bus is still coming up
            print("waiting for the accessibility bus: %s" % e)
        time.sleep(0.3)
    return None


def children(node):
    """The dialog's own children: the controls (their parts are below them)."""
    return [c for c in node if c is not None]


def transparent(node):
    return node.getRoleName() == "filler" and not node.name


def controls_in_order(node, container=None, out=None):
    """Every control under `node`, depth first, each with the control it sits in (None for the
    window); nameless fillers passed through. A control's own parts (the fields of an address
    control, a combo box's list, the rows of the device list) are not listed."""
    out = [] if out is None else out
    for c in children(node):
        if transparent(c):
            controls_in_order(c, container, out)
            continue
        out.append((c, container))
        if c.getRoleName() == PANEL and not is_address_control(c):
            controls_in_order(c, c, out)
    return out


def is_address_control(node):
    """A panel of four text fields between dots: one control, not a container of controls."""
    return all(c.getRoleName() == TEXT or c.name == "." for c in children(node))


def labelled_by(node):
    for rel in node.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [rel.getTarget(i).name.strip() for i in range(rel.getNTargets())]
    return []


def check_with_adapter(dialog, interface):
    """The status line (a status bar named by its text) and the sweep button, after the start-up
    discovery on `interface` has found nobody (about 5 s)."""
    expected = NOBODY % interface
    deadline = time.time() + 30
    status = sweep = None
    while time.time() < deadline:
        controls = children(dialog)
        bars = [c for c in controls if c.getRoleName() == "status bar"]
        status = bars[0].name if bars else None
        sweeps = [c for c in controls
                  if c.getRoleName() == BUTTON and c.name.startswith("Sweep")]
        sweep = sweeps[0] if sweeps else None
        if status == expected and sweep is not None and \
                sweep.getState().contains(pyatspi.STATE_SENSITIVE):
            print("status line: %r; sweep button %r enabled" % (status, sweep.name))
            return 0
        time.sleep(0.3)
    print("FAIL: status line %r (expected %r); sweep button %r%s" %
          (status, expected, sweep.name if sweep else None,
           "" if sweep is None or sweep.getState().contains(pyatspi.STATE_SENSITIVE)
           else " disabled"))
    return 1


def found_text(count, interface, address):
    return "%d %s found on %s (%s)." % (count, "device" if count == 1 else "devices",
                                        interface, address)


def list_rows(controls):
    """The rows of the device list, through its table interface; None when it has none."""
    lists = [c for c in controls if c.getRoleName() in LIST_ROLES]
    if not lists:
        return None
    try:
        return lists[0].queryTable().nRows
    except NotImplementedError:
        return None


def check_found(dialog, count, interface, address):
    """The status line and the list once the start-up discovery on `interface` has listed
    `count` devices."""
    expected = found_text(count, interface, address)
    deadline = time.time() + 30
    status = rows = None
    while time.time() < deadline:
        controls = children(dialog)
        bars = [c for c in controls if c.getRoleName() == "status bar"]
        status = bars[0].name if bars else None
        rows = list_rows(controls)
        if status == expected and rows == count:
            print("status line: %r; %d rows in the list" % (status, rows))
            return 0
        time.sleep(0.3)
    print("FAIL: status line %r (expected %r); %s rows in the list (expected %d)" %
          (status, expected, rows, count))
    return 1


def main():
    dialog = find_dialog(time.time() + 30)
    if dialog is None:
        print("FAIL: no window named %r on the accessibility bus" % TITLE)
        return 1
    if len(sys.argv) == 3 and sys.argv[1] == "--adapter":
        return check_with_adapter(dialog, sys.argv[2])
    if len(sys.argv) == 5 and sys.argv[1] == "--found":
        return check_found(dialog, int(sys.argv[2]), sys.argv[3], sys.argv[4])
    controls = controls_in_order(dialog)
    failures = []
    found = {}
    matched = 0
    at = 0
    for cid, roles, name, enabled, checked, container in TEMPLATE_102:
        roles = (roles,) if isinstance(roles, str) else roles
        match = None
        for i in range(at, len(controls)):
            c, inside = controls[i]
            if c.getRoleName() in roles and c.name.strip() == name:
                match, at = (c, inside), i + 1
                break
        if match is None:
            failures.append("control %s: no %s named %r after the previous control" %
                            (cid, "/".join(roles), name))
            continue
        found[cid] = match[0]
        matched += 1
        expected_in = found.get(container) if container is not None else None
        if container is not None and expected_in is None:
            failures.append("control %s %r: its container %s was not found" %
                            (cid, name, container))
        elif match[1] != expected_in:
            failures.append("control %s %r: inside %r, not %r" %
                            (cid, name, match[1].name if match[1] else "the window",
                             expected_in.name if expected_in else "the window"))
        states = match[0].getState()
        if enabled is not None and states.contains(pyatspi.STATE_SENSITIVE) != enabled:
            failures.append("control %s %r: enabled should be %s" % (cid, name, enabled))
        if checked is not None:
            if states.contains(pyatspi.STATE_CHECKED) != checked:
                failures.append("control %s %r: checked should be %s" % (cid, name, checked))
    if 1134 in found and found[1134].getState().contains(pyatspi.STATE_SHOWING):
        failures.append("the hidden radio button 'Auto' is showing")
    for cid, label in LABELLED_BY.items():
        if cid in found and label not in labelled_by(found[cid]):
            failures.append("control %d: not labelled by %r (%r)" %
                            (cid, label, labelled_by(found[cid])))
    fields = [c.name for c in children(found[1128])] if 1128 in found else []
    for i in range(1, 5):
        if "IP address: field %d" % i not in fields:
            failures.append("no field %d in the IP address control: %r" % (i, fields))
    for f in failures:
        print("FAIL: " + f)
    print("%d of %d controls found by name and role over AT-SPI" % (matched, len(TEMPLATE_102)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
