// "Save list..." and Ctrl+S: the rows the list shows, written as `netvane-cli discover` prints
// them, to a file chosen through the window's file chooser.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QLineEdit>
#include <QTreeView>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/AddressText.h"
#include "engine/Conflicts.h"
#include "engine/DeviceText.h"
#include "records/DeviceRecords.h"
#include "tests/support/WindowLan.h"
#include "tests/window/WindowInput.h"
#include "ui/FileChooser.h"
#include "ui/MainDialog.h"

using namespace netvane;
using namespace netvane::testing;

namespace {

sim::DeviceConfig Device(std::uint8_t kind, int last, int ip, const std::string& name) {
    sim::DeviceConfig c;
    c.kind = kind;
    const std::uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x00, 0x00, static_cast<std::uint8_t>(last)};
    std::copy(mac, mac + 6, c.mac);
    const std::uint8_t address[4] = {10, 0, 0, static_cast<std::uint8_t>(ip)};
    std::copy(address, address + 4, c.ip);
    c.name = name;
    return c;
}

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// "" when `document` is valid for the schema of docs/schemas, otherwise the validator's errors.
std::string SchemaErrors(const std::string& schema, const std::string& path) {
    const std::string err = path + ".err";
    const int rc =
        std::system(("/usr/bin/python3 " NETVANE_SOURCE_DIR "/scripts/validate-json.py " + schema +
                     " " + path + " 2>" + err)
                        .c_str());
    std::string errors = Slurp(err);
    std::remove(err.c_str());
    if (rc != 0 && errors.empty())
        errors = "the validator could not be run (python3-jsonschema installed?)";
    return rc == 0 ? "" : errors;
}

class SaveList : public ::testing::Test {
protected:
    void SetUp() override {
        // Two devices on one address, one on this computer's, one with a name a spreadsheet
        // would run.
        lan.devices.Add(Device(KIND_B6, 0x13, 20, "camera hall"));
        lan.devices.Add(Device(KIND_B4, 0x24, 20, ""));
        lan.devices.Add(Device(KIND_A, 0x35, 1, "camera yard"));
        lan.devices.Add(Device(KIND_B6, 0x46, 46, "=camera, printer"));
        ui::setSaveFileChooser(
            [this](QWidget* parent, const std::function<void(const QString&)>& done) {
                ++asked;
                EXPECT_EQ(&dlg, parent);
                if (!answer.empty())
                    done(QString::fromStdString(answer));
            });
        showWindow(dlg);
        dlg.start();
        ASSERT_TRUE(lan.time.runWhile([this] { return dlg.busy(); }));
        ASSERT_EQ(4, dlg.table().m_nDeviceCount);
    }
    void TearDown() override {
        ui::setSaveFileChooser({});
        for (const std::string& f : files)
            std::remove(f.c_str());
    }
    std::string File(const std::string& name) {
        files.push_back(dir + "/nvsave-" + std::to_string(getpid()) + "-" + name);
        std::remove(files.back().c_str());
        return files.back();
    }
    QTreeView* List() { return child<QTreeView>(dlg, "deviceList"); }

    // The listed rows as the shared writers give them: the devices in the list's order, their
    // conflicts among all the devices found on the adapter.
    std::string Expected(bool json) {
        const CDeviceTable& t = dlg.table();
        const auto all = FindConflicts(t.m_Devices, t.m_nDeviceCount,
                                       AdapterAddressesFrom("vnet0", "10.0.0.1", {"10.0.0.1/24"}));
        std::vector<DEVICE_INFO> devices;
        std::vector<DeviceConflicts> conflicts;
        for (int row = 0; row < List()->model()->rowCount(); ++row) {
            const std::string mac = List()->model()->index(row, 2).data().toString().toStdString();
            for (int i = 0; i < t.m_nDeviceCount; ++i) {
                if (MacCellText(t.m_Devices[i]) == mac) {
                    devices.push_back(t.m_Devices[i]);
                    conflicts.push_back(all[static_cast<std::size_t>(i)]);
                }
            }
        }
        const AdapterInfo adapter{"vnet0", "02:00:5e:10:00:01", "10.0.0.1"};
        return json ? DevicesJson(adapter, devices, conflicts) : DevicesCsv(devices, conflicts);
    }

    WindowLan lan;
    ui::MainDialog dlg{lan.link, lan.time};
    std::string answer;
    int asked = 0;
    std::string dir = "/tmp";
    std::vector<std::string> files;
};

}  // namespace

// Ctrl+S writes the rows the filter leaves, in the list's order, as CSV or JSON by the file's
// name; a name that ends otherwise is saved as CSV with .csv added.
TEST_F(SaveList, CtrlSWritesTheListedRowsAsTheCommandLinePrintsThem) {
    pressKey(dlg, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(child<QLineEdit>(dlg, "filterEdit"), QStringLiteral("camera"));
    ASSERT_EQ(3, List()->model()->rowCount());
    struct Case {
        const char* chosen;
        const char* written;  // the suffix added to the chosen name
        bool json;
    } cases[] = {
        {"list.csv", "", false},
        {"list.JSON", "", true},
        {"list", ".csv", false},
        {"list.txt", ".csv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        answer = File(c.chosen);
        const std::string written = File(std::string(c.chosen) + c.written);
        asked = 0;
        pressKey(dlg, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(1, asked);
        EXPECT_EQ(Expected(c.json), Slurp(written));
        if (c.json)
            EXPECT_EQ("", SchemaErrors("discover.schema.json", written));
        else
            EXPECT_NE(std::string::npos, Slurp(written).find(",shared-address\n"));
    }
    EXPECT_TRUE(lan.boxes.empty());
    // The file holds the filtered rows only: not the device the filter leaves out.
    EXPECT_EQ(std::string::npos, Slurp(answer + ".csv").find("02:00:5e:00:00:24"));
    EXPECT_NE(std::string::npos, Slurp(answer + ".csv").find("\"'=camera, printer\""));
}

// The row menu saves the whole list when no filter is set, sorted as the list shows it; a file
// that cannot be written is said in a message, and nothing is written when no file is chosen.
TEST_F(SaveList, TheRowMenuSavesTheListAndAFailureIsSaid) {
    QTest::mouseClick(List()->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(List()->header()->sectionViewportPosition(3) + 5, 5));
    answer = File("menu.json");
    ASSERT_TRUE(clickListRow(dlg, "deviceList", 1, Qt::RightButton));
    ASSERT_TRUE(chooseMenuItem("Save list..."));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(Expected(true), Slurp(answer));
    EXPECT_EQ("", SchemaErrors("discover.schema.json", answer));

    answer = "/tmp/nvsave-no-such-dir-" + std::to_string(getpid()) + "/list.csv";
    pressKey(dlg, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(1u, lan.boxes.size());
    EXPECT_EQ(0u, lan.boxes.front().rfind("The list could not be saved to " + answer + ": ", 0))
        << lan.boxes.front();

    answer.clear();  // cancelled
    lan.boxes.clear();
    asked = 0;
    pressKey(dlg, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(lan.boxes.empty());
}
