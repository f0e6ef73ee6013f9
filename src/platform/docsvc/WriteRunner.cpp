/*
 * Lets an operation's answer decide between commit and rollback, and turns an answer or an Error
 * into true/false with a text.
 */
#include "platform/docsvc/WriteRunner.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

DocAnswer runWrite(const Session& s, const std::function<DocAnswer()>& operation)
{
    Transaction t(*s.db);
    // An Error skips both branches below, leaving the rollback to `t` going out of scope.
    DocAnswer a = operation();
    if (a.ok) t.commit();
    else t.rollback();
    return a;
}

bool answerText(const std::function<DocAnswer()>& operation, QString& text)
{
    text.clear();
    try {
        const DocAnswer a = operation();
        text = a.reason;
        return a.ok;
    } catch (const Error& e) {
        text = e.description();
        return false;
    }
}

}  // namespace arap
