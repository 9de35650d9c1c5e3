/*
 * Turns a '|'-separated filter string into Qt name-filter entries by pairing each description with
 * the pattern list after it, cleaning both and rebuilding the text as "description (patterns)".
 */
#include "platform/ui/FileDialogFilter.h"

namespace leaf::ui {

namespace {

// The description without a parenthesised pattern list at its end.
QString DescriptionWithoutPatterns(QString description) {
    description = description.trimmed();
    // Only a parenthesis after the first character counts, so a description that is just "(*.txt)"
    // keeps its text instead of becoming empty.
    const qsizetype open = description.lastIndexOf('(');
    if (description.endsWith(')') && open > 0) description = description.left(open).trimmed();
    return description;
}

}  // namespace

QStringList FileDialogNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList entries;
    // Parts are taken in pairs. An odd last piece has no partner and is ignored, and the empty
    // pair left by the closing "||" is dropped by the empty-description check below.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = DescriptionWithoutPatterns(parts[i]);
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(';')) {
            pattern = pattern.trimmed();
            if (pattern == "*.*") pattern = "*";
            if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
        }
        if (description.isEmpty() || patterns.isEmpty()) continue;
        entries << description + " (" + patterns.join(' ') + ")";
    }
    return entries;
}

}  // namespace leaf::ui
