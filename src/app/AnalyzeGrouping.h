#pragma once
// The --group option's words: rate, comment or none, or the title of the
// column the rows are grouped by, as the datasheet shows it.

#include <QString>
#include <optional>

#include "analysis/StrengthAnalysis.h"

inline std::optional<Analysis::Grouping> AnalyzeGroupingOf(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word == "rate" || word == QString::fromUtf8("v (µm/s)") || word == "v (um/s)" ||
        word == "nom rate")
        return Analysis::Grouping::SetRate;
    if (word == "comment" || word == "comments")
        return Analysis::Grouping::Comment;
    if (word == "none")
        return Analysis::Grouping::None;
    return std::nullopt;
}
