// Refusing a dialog edit: the warning is shown and the whole text is selected for retyping.
#include "ui/EditRefusal.h"

#include "support/RecordingMessages.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace {

TEST(EditRefusalGui, ShowsTheWarningAndSelectsTheWholeText) {
    RecordingMessages messages;
    wxDialog dialog(nullptr, wxID_ANY, "edits");
    auto* first = new wxTextCtrl(&dialog, wxID_ANY, "12");
    auto* refused = new wxTextCtrl(&dialog, wxID_ANY, "12x5");
    dialog.Show();
    first->SetFocus();
    refused->SetInsertionPoint(1);

    RefuseEdit(refused, "Please enter a number.");

    EXPECT_EQ(messages.shown, std::vector<std::string>{"Please enter a number."});
    long from = -1, to = -1;
    refused->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(refused->GetValue(), "12x5");  // the text stays for the user to correct
    dialog.Hide();
}

}  // namespace
