#include "app/shell/ShellPictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <memory>

namespace ulvex::shellpictures {

namespace {

// The background's decoding: one thread per run, its picture kept.
struct Fundo {
    QMutex mutex;
    QThread* thread = nullptr; // owned; waited for when the application ends
    QImage image;
    bool decoded = false;
};

Fundo& fundo()
{
    static Fundo f;
    return f;
}

void waitForDecoding()
{
    Fundo& f = fundo();
    if (f.thread)
        f.thread->wait();
}

void endDecoding()
{
    Fundo& f = fundo();
    waitForDecoding();
    delete f.thread;
    f.thread = nullptr;
}

QPixmap fundoPixmap()
{
    Fundo& f = fundo();
    QMutexLocker lock(&f.mutex);
    return QPixmap::fromImage(f.image);
}

} // namespace

void prepareBackground()
{
    Fundo& f = fundo();
    if (f.thread)
        return;
    f.thread = QThread::create([] {
        QImage image(QStringLiteral(":/ulvex/pictures/fundo.png"));
        Fundo& d = fundo();
        QMutexLocker lock(&d.mutex);
        d.image = std::move(image);
        d.decoded = true;
    });
    f.thread->setObjectName(QStringLiteral("ulvex-fundo"));
    // A run that ends before the picture is decoded waits for it.
    qAddPostRoutine(endDecoding);
    f.thread->start(QThread::LowPriority);
}

QPixmap background()
{
    prepareBackground();
    waitForDecoding();
    return fundoPixmap();
}

void whenBackgroundReady(QObject* receiver, std::function<void(const QPixmap&)> ready)
{
    prepareBackground();
    Fundo& f = fundo();
    // Connected before looking, so that an end in between is not missed; the
    // picture is given once.
    auto given = std::make_shared<bool>(false);
    QPointer<QObject> alvo(receiver);
    auto give = [alvo, given, ready] {
        if (*given || !alvo)
            return;
        *given = true;
        ready(fundoPixmap());
    };
    QObject::connect(f.thread, &QThread::finished, receiver, give);
    bool decoded = false;
    {
        QMutexLocker lock(&f.mutex);
        decoded = f.decoded;
    }
    if (decoded)
        give();
}

QPixmap emblem()
{
    static const QImage image(QStringLiteral(":/ulvex/pictures/torre.png"));
    return QPixmap::fromImage(image);
}

} // namespace ulvex::shellpictures
