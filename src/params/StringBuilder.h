#pragma once
// Collects a long text piece by piece (reports, e-mail bodies, logs).

#include <QString>

class StringBuilder {
public:
    void Add(const QString& text) { text_ += text; }
    // The text followed by a CR LF line end.
    void AddLine(const QString& text) { text_ += text + "\r\n"; }
    void Clear() { text_.clear(); }
    QString ToString() const { return text_; }
    // Writes the collected text to the debugging output.
    void WriteToDebug() const;

private:
    QString text_;
};
