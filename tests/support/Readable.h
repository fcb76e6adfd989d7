#pragma once

#include <QLabel>
#include <QString>

// What keeps a status line from being read whole: its text, wrapped in the
// label's width, needs more room than it has; the label runs past the window
// or lies over another control.
inline QString unreadable(const QLabel *label)
{
    if (!label->isVisible())
        return QStringLiteral("%1 is hidden").arg(label->objectName());
    const QRect room = label->contentsRect();
    const QRect needs = label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text());
    if (needs.width() > room.width() || needs.height() > room.height())
        return QStringLiteral("%1 needs %2x%3 px, has %4x%5")
            .arg(label->objectName())
            .arg(needs.width()).arg(needs.height()).arg(room.width()).arg(room.height());
    const QWidget *window = label->parentWidget();
    if (!window->rect().contains(label->geometry()))
        return QStringLiteral("%1 runs past the window").arg(label->objectName());
    for (const QWidget *other : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect shared = label->geometry().intersected(other->geometry());
        if (other != label && other->isVisible() && shared.width() > 2 && shared.height() > 2)
            return QStringLiteral("%1 lies over %2").arg(label->objectName(), other->objectName());
    }
    return {};
}
