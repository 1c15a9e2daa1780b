#include "rubberband.h"

RubberBand::RubberBand(EditingContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}
