// The real Yes/No box, answered with real key and mouse events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/MessageBox.h"

namespace {

// Runs `answer` on the box once it is up, then returns what AfxMessageBox returned.
int AskAndAnswer(UINT type, std::function<void(QMessageBox*)> answer) {
    // Clearing the handler makes AfxMessageBox show the real box and block in its own event loop.
    platform::SetMessageBoxHandler(nullptr);
    bool answered = false;
    std::function<void()> poll;
    // The box is not up until AfxMessageBox runs, so the timer re-arms every 10 ms until a
    // QMessageBox is the active modal widget, then answers it once.
    poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, poll);
            return;
        }
        answered = true;
        answer(box);
    };
    QTimer::singleShot(0, poll);
    const int result = AfxMessageBox("10.77.0.255 is the broadcast address of its subnet.", type);
    // answered shows that the box appeared and was answered, rather than the call returning
    // without one.
    EXPECT_TRUE(answered);
    return result;
}

TEST(YesNoBox, AnswersAndDefault) {
    const UINT question = MB_YESNO | MB_DEFBUTTON2;
    struct Case {
        const char* name;
        UINT type;
        std::function<void(QMessageBox*)> answer;
        int result;
    };
    // MB_DEFBUTTON2 makes No the default, so Return gives IDNO. Escape gives IDNO with or without
    // it. Without it, Return gives IDYES.
    const Case cases[] = {
        {"Enter takes the default No", question,
         [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, IDNO},
        {"Escape is No", question, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
         IDNO},
        {"a click on Yes", question,
         [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); },
         IDYES},
        {"a click on No", question,
         [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton); },
         IDNO},
        {"without MB_DEFBUTTON2 Enter is Yes", MB_YESNO,
         [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskAndAnswer(c.type, c.answer), c.result);
    }
}

TEST(YesNoBox, HandlerSeesTheQuestionAndAnswers) {
    std::vector<platform::MessageBoxInfo> boxes;
    platform::SetMessageBoxHandler([&boxes](const platform::MessageBoxInfo& info) {
        boxes.push_back(info);
        return IDYES;
    });
    EXPECT_EQ(IDYES, AfxMessageBox("Send?", MB_YESNO | MB_DEFBUTTON2));
    // The handler is cleared before the ASSERT, which could return early and leave it installed
    // for later tests.
    platform::SetMessageBoxHandler(nullptr);
    ASSERT_EQ(1u, boxes.size());
    // A Yes/No box gains the question icon in the type the handler sees.
    EXPECT_EQ(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, boxes[0].type);
}

}  // namespace
