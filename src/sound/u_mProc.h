#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QWidget>
#include <memory>

namespace wms {
class Services;
}
namespace Ui {
class TmProc;
}

// The sound player: a window never shown that holds the media player.
class TmProc : public QWidget {
    Q_OBJECT
public:
    TmProc(wms::Services &services, QWidget *parent = nullptr);
    ~TmProc() override;

    // Plays a file of the home folder from its beginning, without waiting
    // for it to end. A kind no decoder handles plays nothing, silently.
    void tezPlay(const QString &pNumeFisier);

    QMediaPlayer MediaPlayer1;

private:
    std::unique_ptr<Ui::TmProc> ui;
    QAudioOutput audioOutput_;
    wms::Services &services_;
};
