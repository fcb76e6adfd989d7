#include "sound/u_mProc.h"

#include "data/table/Error.h"
#include "ui/Services.h"
#include "ui_u_mProc.h"

#include <QFileInfo>

TmProc::TmProc(wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TmProc>()), services_(services)
{
    ui->setupUi(this);
    MediaPlayer1.setAudioOutput(&audioOutput_);
    // A medium that failed to load is not played; there is nothing to report.
    connect(&MediaPlayer1, &QMediaPlayer::errorOccurred, this, [this] { MediaPlayer1.stop(); });
}

TmProc::~TmProc() = default;

void TmProc::tezPlay(const QString &pNumeFisier)
{
    const QString path = services_.homeFolder() + QLatin1Char('/') + pNumeFisier;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw wms::Error(QStringLiteral("Cannot open %1").arg(path));
    // Loading anew releases the previous medium and starts from the beginning.
    MediaPlayer1.stop();
    MediaPlayer1.setSource(QUrl());
    MediaPlayer1.setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    MediaPlayer1.play();
}
