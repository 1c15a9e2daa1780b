#pragma once
// The rubber-band selection started from the corner box.

#include <QObject>

class EditingContext;

class RubberBand : public QObject {
    Q_OBJECT
public:
    explicit RubberBand(EditingContext &ctx, QObject *parent = nullptr);

private:
    EditingContext &m_ctx;
};
