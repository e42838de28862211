#pragma once

#include <QString>

namespace tallistro {

// The caption of message boxes without their own: the product title cut back word by word,
// once whenever it has a space, then again while it is longer than 40 characters.
QString ApplicationTitleFrom(const QString& productTitle);

}  // namespace tallistro
