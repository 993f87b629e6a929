#pragma once
// Makes a type that reads itself from JSON but is declared inside a .cpp file
// reachable from the fuzz driver, which feeds every decoder of the code base
// (fuzz/generate_decoders.py finds the types and refuses a .cpp-declared one
// without a hook). Place it after the type, outside every namespace:
//
//   TOLVANE_JSON_DECODER_HOOK(tolvane::Receipt, runtimeLaunchServiceReceipt)
//
// The hook name must be unique in the program; it costs one small function.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#define TOLVANE_JSON_DECODER_HOOK(Type, hookName)                                                                      \
    namespace tolvane::jsonDecoderHooks {                                                                              \
    void hookName(const QJsonValue& value);                                                                            \
    void hookName(const QJsonValue& value) { (void)Type::fromJson(value, QString()); }                                 \
    }
