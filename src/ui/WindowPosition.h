#pragma once
// Restores and saves a window's position and size under its object name.

class QWidget;

void RestoreWindowPosition(QWidget* window);
void SaveWindowPosition(const QWidget* window);
