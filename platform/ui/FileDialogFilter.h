#pragma once

// The file-dialog filter the system writes ("Text (*.txt)|*.txt|All Files (*.*)|*.*||":
// pairs of a description and a pattern list, each ended by "|") as the name filters of
// Qt's file dialog.
//
// Qt takes an entry's patterns from the parenthesised list at the end of its text and
// splits them at blanks, so a description such as "Image files (*.jpg; *.png)" would name
// "*.jpg;" and nothing would match. Each entry therefore shows its description followed by
// its own pattern list, blank-separated: "Image files (*.jpg *.png)". The pattern "*.*",
// which matches every name on the system it comes from, becomes "*" (Qt's "*.*" wants a
// dot). An entry without a description or without a pattern is left out.

#include <QStringList>
#include <string>

namespace leaf::ui {

QStringList FileDialogNameFilters(const std::string& filter);

}  // namespace leaf::ui
