#pragma once

// Runs `fn` on the modal window once it is up (for windows shown with exec()).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ulvex::testing {

inline void onModal(std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

} // namespace ulvex::testing
