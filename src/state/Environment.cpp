/*
 * Reads variables of the running process, keeping a variable that is unset apart from one set to
 * an empty text.
 */
#include "state/Environment.h"

#include <QtGlobal>

namespace kelmo {

namespace {
class ProcessEnvironment final : public Environment {
public:
    std::optional<QString> value(const QString& name) const override {
        const QByteArray key = name.toLocal8Bit();
        // qEnvironmentVariable alone gives an empty text for an unset name too, so presence is
        // asked first.
        if (!qEnvironmentVariableIsSet(key.constData()))
            return std::nullopt;
        return qEnvironmentVariable(key.constData());
    }
};
} // namespace

std::shared_ptr<Environment> processEnvironment() {
    return std::make_shared<ProcessEnvironment>();
}

} // namespace kelmo
