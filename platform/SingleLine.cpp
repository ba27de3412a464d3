#include "platform/SingleLine.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class OneLine : public QValidator {
public:
    using QValidator::QValidator;

    // The field asks after every change, with the cursor at the end of what was just put in.
    // What stood there before held no break, so everything from the first break up to the
    // cursor is the part of the new text to drop; the text after the cursor was there before.
    State validate(QString& input, int& pos) const override
    {
        for (;;) {
            const qsizetype brk = firstBreak(input);
            if (brk < 0)
                return Acceptable;
            const qsizetype end = pos > brk ? pos : input.size();
            input.remove(brk, end - brk);
            pos = static_cast<int>(brk);
        }
    }

private:
    static qsizetype firstBreak(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'\r' || text[i] == u'\n')
                return i;
        return -1;
    }
};

}  // namespace

void takeOneLine(QLineEdit* field)
{
    field->setValidator(new OneLine(field));
}
