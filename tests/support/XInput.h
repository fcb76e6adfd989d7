#pragma once

#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

// Keys and clicks as the X server delivers them: XTest, through xdotool.
inline void xdotool(const QStringList &args)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(QLatin1Char(' ')).toStdString();
}

// A click at a point of the widget (its centre when none is given).
inline void clickAt(const QWidget *widget, QPoint at = {-1, -1})
{
    at = widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}
