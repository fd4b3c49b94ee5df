// The main window's controls and how they are laid out.
#include "ui/MainDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "ui/DeviceFilterModel.h"
#include "ui/DeviceListView.h"
#include "ui/DeviceTableModel.h"
#include "ui/SettingsPanelWidget.h"
#include "ui/StatusLine.h"

namespace netvane::ui {

namespace {

QLabel* newLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The label names the captionless control after it, for the keyboard and assistive tools.
void nameBy(QLabel* label, QWidget* buddy) {
    label->setBuddy(buddy);
    buddy->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
}

}  // namespace

void MainDialog::buildLayout() {
    // The controls are created in tab order: the focus chain follows it.
    QWidget* const parent = this;
    auto* listLabel = new QLabel(QStringLiteral("Device list:"), parent);
    listLabel->setObjectName(QStringLiteral("deviceListLabel"));
    m_filter = new QLineEdit(parent);
    m_filter->setObjectName(QStringLiteral("filterEdit"));
    m_filter->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setToolTip(
        QStringLiteral("Shows the devices whose name, model, MAC or IP address "
                       "contains this text."));
    m_list = new DeviceListView(parent);
    m_model = new DeviceTableModel(m_table, this);
    m_filterModel = new DeviceFilterModel(this);
    m_filterModel->setSourceModel(m_model);
    m_list->setModel(m_filterModel);
    listLabel->setBuddy(m_list);
    m_list->setAccessibleName(QStringLiteral("Device list:"));
    m_progress = new QProgressBar(parent);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMaximumHeight(fontMetrics().height() / 2 + 2);

    // Each label is made before the control it names: assistive tools read them in that order.
    m_protocolLabel = newLabel(parent, "protocolLabel", "Protocol: ");
    m_protocol = new QComboBox(parent);
    m_protocol->setObjectName(QStringLiteral("protocolCombo"));
    m_protocol->addItem(QStringLiteral("IPv4"));
    m_protocol->setCurrentIndex(-1);
    nameBy(m_protocolLabel, m_protocol);
    m_adapterLabel = newLabel(parent, "adapterLabel", "Network adapter: ");
    m_adapter = new QComboBox(parent);
    m_adapter->setObjectName(QStringLiteral("adapterCombo"));
    m_adapter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    nameBy(m_adapterLabel, m_adapter);

    m_panel = new SettingsPanelWidget(parent);
    m_panel->setObjectName(QStringLiteral("settingsPanel"));

    auto button = [parent](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QLatin1String(name));
        // Return activates the focused button only (keyPressEvent); no button is the dialog's
        // default, and while a run goes on Return does nothing at all.
        b->setAutoDefault(false);
        return b;
    };
    m_enumerate = button("enumerateButton", "&Enumerate");
    m_sweep = button("sweepButton", "S&weep...");
    m_setIp = button("setIpButton", "&Set IP");
    m_setIp->setEnabled(false);
    m_assign = button("assignButton", "Assi&gn...");
    m_assign->setEnabled(false);
    m_assign->setToolTip(
        QStringLiteral("Gives the selected devices consecutive addresses from a first address."));
    m_exit = button("exitButton", "E&xit");
    m_about = button("aboutButton", "&About");
    m_status = new StatusLine(this);

    // Tab order as the controls stand: list, protocol, adapter, panel, then the buttons.
    setTabOrder(m_list, m_protocol);
    setTabOrder(m_protocol, m_adapter);

    auto* buttonsTop = new QVBoxLayout;
    buttonsTop->addWidget(m_exit);
    buttonsTop->addWidget(m_about);
    buttonsTop->addStretch(1);
    buttonsTop->addWidget(m_assign);
    buttonsTop->addWidget(m_sweep);
    buttonsTop->addWidget(m_enumerate);

    auto* adapterRow = new QHBoxLayout;
    adapterRow->addWidget(m_protocolLabel);
    adapterRow->addWidget(m_protocol);
    adapterRow->addSpacing(fontMetrics().averageCharWidth() * 4);
    adapterRow->addWidget(m_adapterLabel);
    adapterRow->addWidget(m_adapter, 1);

    // The list grows with the window; what stands right of it follows the right edge, what
    // stands below it follows the bottom.
    auto* top = new QGridLayout;
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(listLabel);
    listRow->addStretch(1);
    listRow->addWidget(m_filter, 1);
    top->addLayout(listRow, 0, 0);
    top->addWidget(m_list, 1, 0);
    top->addLayout(buttonsTop, 1, 1);
    top->addWidget(m_progress, 2, 0);
    top->addLayout(adapterRow, 3, 0);
    top->addWidget(m_setIp, 3, 1);
    top->setRowStretch(1, 1);
    top->setColumnStretch(0, 1);
    // At the least the list has room for about 97 average letters across and 14 lines down in
    // the window's font, so that the window grows with a larger font, and for its four columns
    // beside a scroll bar.
    const QFontMetrics metrics = fontMetrics();
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const double letter = std::max(1, (letters / 26 + 1) / 2);
    const int columns = m_list->header()->length() + 2 * m_list->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    top->setColumnMinimumWidth(0, std::max(qRound(387 * letter / 4), columns));
    top->setRowMinimumHeight(1, qRound(110 * metrics.height() / 8.0));

    auto* margined = new QVBoxLayout;
    margined->setSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    margined->addLayout(top, 1);
    // The settings panel keeps its width and its distance to the left edge as the window grows.
    margined->addWidget(m_panel, 0, Qt::AlignLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(margined, 1);
    outer->addWidget(m_status);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
    margined->setContentsMargins(margin, margin, margin, margin);
    // As wide as the rows above it when the window opens.
    m_panel->setMinimumWidth(top->sizeHint().width());
    // The columns chosen last come after the window's least size is set: that is the same with
    // every choice, and the window opens wider for them where the screen has room.
    restoreColumns();

    connect(m_enumerate, &QPushButton::clicked, this, &MainDialog::enumerate);
    connect(m_sweep, &QPushButton::clicked, this, &MainDialog::sweep);
    connect(m_setIp, &QPushButton::clicked, this, &MainDialog::setIp);
    connect(m_assign, &QPushButton::clicked, this, &MainDialog::assign);
    connect(m_list, &DeviceListView::selectedRecordsChanged, this, &MainDialog::updateAssignButton);
    connect(m_exit, &QPushButton::clicked, this, [this] {
        if (!busy())
            accept();
    });
    connect(m_about, &QPushButton::clicked, this, &MainDialog::about);
    connect(m_adapter, qOverload<int>(&QComboBox::activated), this, &MainDialog::adapterChosen);
    connect(m_panel, &SettingsPanelWidget::submitRequested, this, [this] {
        if (m_setIp->isEnabled())
            setIp();
    });
    connect(m_panel, &SettingsPanelWidget::stateChanged, this,
            [this] { m_setIp->setEnabled(m_panel->state().setIpEnabled); });
    connect(m_list, &DeviceListView::rowClicked, this, [this](int row) {
        if (!m_keepPanel && row >= 0 && row < m_table.m_nDeviceCount)
            showDevice(row);
    });
    connect(m_list, &DeviceListView::headerClicked, this, [this](int column) {
        if (!m_model->sortByColumn(column))
            return;
        // The record now in the first row becomes the shown one; the list keeps no selection
        // of its own after a sort, as a list built anew.
        showDevice(m_list->recordRow(0));
        updateAssignButton();
    });
    connect(m_filter, &QLineEdit::textChanged, this, &MainDialog::filterChanged);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &MainDialog::saveList);
    connect(m_list, &DeviceListView::rowMenuRequested, this, &MainDialog::showRowMenu);
    connect(m_list, &DeviceListView::headerMenuRequested, this, &MainDialog::showHeaderMenu);
    connect(m_list, &DeviceListView::copyRequested, this, [this] {
        if (m_table.m_nSelected >= 0 && m_table.m_nSelected < m_table.m_nDeviceCount)
            copyRow(m_table.m_nSelected);
    });
}

}  // namespace netvane::ui
