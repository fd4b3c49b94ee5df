/*
 * Implements the pool-assignment dialog, with recompute at its centre. The constructor builds the
 * five address fields, the preview, the note and OK/Cancel, prefills from the adapter and the
 * first chosen device, and then runs recompute on every field change. recompute checks the fields,
 * plans with PlanPoolAddresses while leaving out addresses known to be held by other hosts, and
 * starts, keeps or cancels the probe's question. neighbourAnswered stores each answer in m_answers
 * and runs recompute again. accept sets m_closing, and a later recompute with nothing left to ask
 * then closes the dialog. showPlan draws only from the member state.
 */
#include "ui/AssignDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/DeviceText.h"
#include "engine/SettingsCheck.h"
#include "engine/Text.h"
#include "ui/IpAddressEdit.h"
#include "ui/NeighbourProbe.h"

namespace netvane::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Writes lower-case hex pairs joined by dashes, e.g. 02 00 5E 01 02 03 becomes
// "02-00-5e-01-02-03"; 32 bytes holds the 17 characters and the terminator.
std::string dashMac(const std::uint8_t mac[6]) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::uint32_t maskOf(int prefix) {
    // Prefix 24 gives ~(0xFFFFFFFF >> 24) = 0xFFFFFF00. The two clamps keep the shift below 32,
    // which a 32-bit shift needs.
    return prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefix);
}

}  // namespace

AssignDialog::AssignDialog(std::vector<DEVICE_INFO> devices, std::vector<int> chosen,
                           AdapterAddresses adapter, NeighbourProbe* probe,
                           const std::string& interfaceName, QWidget* parent)
    : QDialog(parent),
      m_devices(std::move(devices)),
      m_chosen(std::move(chosen)),
      m_adapter(std::move(adapter)),
      m_probe(probe),
      m_interface(interfaceName) {
    setObjectName(QStringLiteral("assignDialog"));
    setWindowTitle(QStringLiteral("Assign Addresses"));

    auto* intro = new QLabel(QStringLiteral("The selected devices get consecutive addresses from "
                                            "the first address upwards, in the list's order."),
                             this);
    intro->setWordWrap(true);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    // The mnemonic label goes to the form. The accessible name drops '&' and ':', so "&First
    // address:" becomes "First address".
    auto field = [this, form](const char* name, const char* label) {
        auto* edit = new IpAddressEdit(this);
        edit->setObjectName(QLatin1String(name));
        const QString text = QString::fromUtf8(label);
        form->addRow(text, edit);
        edit->setAccessibleNames(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        return edit;
    };
    m_first = field("firstAddressEdit", "&First address:");
    m_mask = field("maskEdit", "Subnet &mask:");
    m_gateway = field("gatewayEdit", "Default &gateway:");
    m_dns1 = field("dns1Edit", "&Preferred DNS server:");
    m_dns2 = field("dns2Edit", "A&lternate DNS server:");

    auto* previewLabel = new QLabel(QStringLiteral("P&review:"), this);
    m_preview = new QTreeWidget(this);
    m_preview->setObjectName(QStringLiteral("assignPreview"));
    m_preview->setRootIsDecorated(false);
    m_preview->setUniformRowHeights(true);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("MAC address"),
                                QStringLiteral("Current address"), QStringLiteral("New address")});
    m_preview->setAccessibleName(QStringLiteral("Preview"));
    previewLabel->setBuddy(m_preview);
    const QFontMetrics metrics = fontMetrics();
    // One width, the widest dotted quad plus padding, serves both address columns; the last column
    // stretches beyond it.
    const int digits = metrics.horizontalAdvance(QStringLiteral("000.000.000.000")) + 16;
    m_preview->header()->resizeSection(0, metrics.horizontalAdvance(QLatin1Char('x')) * 20);
    m_preview->header()->resizeSection(
        1, metrics.horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + 16);
    m_preview->header()->resizeSection(2, digits);
    m_preview->header()->setStretchLastSection(true);
    m_preview->setMinimumWidth(m_preview->header()->sectionSize(0) +
                               m_preview->header()->sectionSize(1) + 2 * digits + 40);
    m_preview->setMinimumHeight(metrics.height() * 14);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("assignNote"));
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AssignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AssignDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(previewLabel);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    // Prefill runs before the fields are connected, so filling them does not trigger a recompute
    // for each field; one recompute follows.
    prefill();
    for (IpAddressEdit* edit : {m_first, m_mask, m_gateway, m_dns1, m_dns2})
        connect(edit, &IpAddressEdit::changed, this, &AssignDialog::recompute);
    recompute();
    m_first->setFocus();
}

AssignDialog::~AssignDialog() {
    // Cancels any question still under way, since the probe outlives the dialog and would
    // otherwise keep asking for it.
    stopAsking();
}

// The adapter's subnet, from the address after the first selected device's own when that lies
// in it, else after the adapter's own; the gateway and DNS servers the first device has.
void AssignDialog::prefill() {
    // Only a chosen index inside m_devices gives a first device; otherwise address, mask, gateway
    // and DNS all start from 0.
    const DEVICE_INFO* first =
        m_chosen.empty() || m_chosen[0] < 0 || m_chosen[0] >= static_cast<int>(m_devices.size())
            ? nullptr
            : &m_devices[m_chosen[0]];
    std::uint32_t address = first ? PackIpv4(first->IpAddress) : 0;
    std::uint32_t mask = first ? PackIpv4(first->SubnetMask) : 0;
    if (!m_adapter.Ipv4.empty()) {
        const InterfaceAddress own = m_adapter.Ipv4.front();
        mask = maskOf(own.Prefix);
        if (address == 0 || (address & mask) != (own.Address & mask) || address == own.Address) {
            address = own.Address + 1;
            if ((address & ~mask) == (~mask & 0xFFFFFFFFu))  // the broadcast address
                address = (own.Address & mask) + 1;
        }
    }
    std::uint32_t gateway = first ? PackIpv4(first->Gateway) : 0;
    // A gateway outside the chosen subnet leaves the field blank. With mask 0 every gateway passes
    // this test.
    if ((gateway & mask) != (address & mask))
        gateway = 0;
    m_first->setAddress(address);
    m_mask->setAddress(mask);
    if (gateway != 0)
        m_gateway->setAddress(gateway);
    // A zero DNS address leaves its field blank rather than showing 0.0.0.0.
    if (first && PackIpv4(first->Dns1) != 0)
        m_dns1->setAddress(PackIpv4(first->Dns1));
    if (first && PackIpv4(first->Dns2) != 0)
        m_dns2->setAddress(PackIpv4(first->Dns2));
}

PoolSettings AssignDialog::pool() const {
    PoolSettings pool;
    pool.First = m_first->address();
    pool.Mask = m_mask->address();
    pool.Gateway = m_gateway->address();
    pool.Dns1 = m_dns1->address();
    pool.Dns2 = m_dns2->address();
    return pool;
}

// What "Set IP" would say of these fields as a fixed address; "" when they make a pool.
QString AssignDialog::poolProblem(const PoolSettings& pool) const {
    // A blank field is left unset on the form rather than given 0, so the check sees it as absent.
    SettingsForm form;
    form.Ipv4Mode = SettingsForm::Ipv4::Static;
    if (!m_first->isBlank())
        form.Address = pool.First;
    if (!m_mask->isBlank())
        form.Mask = pool.Mask;
    if (!m_gateway->isBlank())
        form.Gateway = pool.Gateway;
    // Only the message is used; the settings the check builds are thrown away.
    IP_SETTINGS unused;
    return qs(CheckIpv4Settings(form, unused));
}

// Plans from the fields with what the network has said so far: a planned address that a host
// other than its device holds is skipped and the plan made again. The planned addresses not yet
// asked about are asked next, all at once.
void AssignDialog::recompute() {
    const PoolSettings pool = this->pool();
    m_problem = poolProblem(pool);
    std::set<std::uint32_t> inUse;
    std::vector<std::uint32_t> unasked;
    // Each pass plans with inUse excluded. Finding one planned address held by another host adds
    // it and restarts, because leaving it out shifts the devices after it. The loop ends on a pass
    // that finds none held.
    for (bool again = true; again;) {
        again = false;
        unasked.clear();
        m_plan = PlanPoolAddresses(m_devices.data(), static_cast<int>(m_devices.size()), m_chosen,
                                   pool, m_adapter, inUse);
        for (const PoolChoice& choice : m_plan) {
            // Address 0 marks a device left out; the preview shows its reason.
            if (choice.Address == 0)
                continue;
            const DEVICE_INFO& device = m_devices[choice.Index];
            // Addresses that NeedsNeighbourCheck lets through are neither asked about nor skipped.
            if (!NeedsNeighbourCheck(device, PoolDeviceSettings(device, choice.Address, pool),
                                     m_adapter))
                continue;
            const auto answer = m_answers.find(choice.Address);
            if (answer == m_answers.end()) {
                unasked.push_back(choice.Address);
                continue;
            }
            // An InUse answer carrying this device's own MAC means the device already holds the
            // address, so it is no conflict.
            if (answer->second.State == NeighbourState::InUse &&
                std::memcmp(answer->second.Mac, device.Mac, 6) != 0) {
                inUse.insert(choice.Address);
                again = true;
                break;
            }
        }
    }
    m_inUse = inUse;
    if (!m_problem.isEmpty())
        unasked.clear();  // nothing is asked for fields that make no pool
    // The question under way stands while it covers every address still to be asked about.
    const bool covered = std::all_of(unasked.begin(), unasked.end(),
                                     [this](std::uint32_t a) { return m_asking.count(a) != 0; });
    // The running question is cancelled when nothing is left to ask, or when it misses an address
    // now planned. That clears m_asking, so a fresh question for every unasked address follows.
    if (unasked.empty() || !covered)
        stopAsking();
    showPlan();
    if (!unasked.empty() && m_asking.empty()) {
        ask(unasked);
    } else if (unasked.empty() && m_closing) {
        if (m_problem.isEmpty())
            QDialog::accept();
        else
            m_closing = false;
    }
}

// Prefers one question for all addresses. A probe that refuses gets only the first address; each
// answer runs recompute, which asks for the next. Addresses not asked about are marked Free, and
// recompute then finds them answered and does not ask again.
void AssignDialog::ask(const std::vector<std::uint32_t>& addresses) {
    if (m_probe != nullptr) {
        if (m_probe->startAll(m_interface, addresses)) {
            m_asking = std::set<std::uint32_t>(addresses.begin(), addresses.end());
            showPlan();
            return;
        }
        // A probe that asks about one address at a time.
        if (addresses.size() > 1 && m_probe->start(m_interface, addresses.front())) {
            m_asking = {addresses.front()};
            showPlan();
            return;
        }
    }
    // Addresses that cannot be asked about count as free.
    for (std::uint32_t address : addresses) {
        NeighbourEntry free;
        free.Address = address;
        free.State = NeighbourState::Free;
        m_answers[address] = free;
    }
    recompute();
}

void AssignDialog::stopAsking() {
    if (!m_asking.empty() && m_probe != nullptr)
        m_probe->cancel();
    m_asking.clear();
}

void AssignDialog::neighbourAnswered(const NeighbourEntry& answer) {
    // An answer for an address not asked about now, e.g. one from a cancelled question, is
    // dropped.
    if (m_asking.erase(answer.Address) == 0)
        return;
    m_answers[answer.Address] = answer;
    recompute();
}

void AssignDialog::showPlan() {
    const PoolSettings pool = this->pool();
    // The preview is rebuilt from scratch on every call and counts the planned devices as it goes.
    m_preview->clear();
    int planned = 0;
    for (const PoolChoice& choice : m_plan) {
        const DEVICE_INFO& device = m_devices[choice.Index];
        QString next = choice.Address != 0
                           ? qs(DottedQuad(choice.Address))
                           : QStringLiteral("left out: ") + qs(LeftOutText(choice.Reason, pool));
        planned += choice.Address != 0 ? 1 : 0;
        auto* item =
            new QTreeWidgetItem(m_preview, {qs(NameCellText(device)), qs(MacCellText(device)),
                                            qs(DottedQuad(device.IpAddress)), next});
        if (choice.Address == 0) {
            // Told apart by its words and slant, in the text's own colour (readable).
            QFont slanted = item->font(3);
            slanted.setItalic(true);
            item->setFont(3, slanted);
        }
    }
    QStringList lines;
    if (!m_problem.isEmpty())
        lines << m_problem;
    for (std::uint32_t address : m_inUse) {
        const NeighbourEntry& answer = m_answers.at(address);
        lines << qs(AddressInUseText(address, dashMac(answer.Mac))) +
                     QStringLiteral(" It is skipped.");
    }
    // One address awaited is named; several are given as a count.
    if (m_asking.size() == 1)
        lines << QStringLiteral("Asking the network whether ") + qs(DottedQuad(*m_asking.begin())) +
                     QStringLiteral(" is free\u2026");
    else if (m_asking.size() > 1)
        lines << QStringLiteral("Asking the network whether %1 addresses are free\u2026")
                     .arg(m_asking.size());
    m_note->setText(lines.join(QLatin1Char('\n')));
    m_note->setVisible(!lines.isEmpty());
    // OK needs valid fields, at least one planned device, and no close already pending.
    m_ok->setEnabled(m_problem.isEmpty() && planned > 0 && !m_closing);
    for (IpAddressEdit* edit : {m_first, m_mask, m_gateway, m_dns1, m_dns2})
        edit->setEnabled(!m_closing);
}

void AssignDialog::accept() {
    const bool planned = std::any_of(m_plan.begin(), m_plan.end(),
                                     [](const PoolChoice& c) { return c.Address != 0; });
    // Also guards against OK reached by a route other than the enabled button: nothing planned or
    // invalid fields do nothing, and a repeat press does nothing.
    if (!m_problem.isEmpty() || !planned || m_closing)
        return;
    m_closing = true;
    // With no question running, the dialog closes now. Otherwise recompute closes it once the last
    // answer arrives.
    if (m_asking.empty()) {
        QDialog::accept();
        return;
    }
    showPlan();  // fields and OK disabled while the last answers come
}

void AssignDialog::reject() {
    // The pending close is dropped and the probe cancelled before the dialog closes.
    m_closing = false;
    stopAsking();
    QDialog::reject();
}

}  // namespace netvane::ui
