#pragma once
// The main window's second status-bar panel: what the automatic loader is
// doing. It attaches itself to the loader for as long as it exists.

#include <QLabel>

#include "auto/Loader.h"

class LoaderStatusLabel : public QLabel, public LoaderStatusView {
public:
    explicit LoaderStatusLabel(QWidget* parent = nullptr) : QLabel(parent) {
        setObjectName("StatusBar1Panel2");
        Attach();
    }
    ~LoaderStatusLabel() override {
        if (Loader.View == this)
            Loader.View = nullptr;
    }
    // Again after the program's state was reset.
    void Attach() {
        Loader.View = this;
        setText(Loader.StatusText);
    }
    void ShowLoaderStatus(const QString& text) override { setText(text); }
};
