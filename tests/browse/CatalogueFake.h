#pragma once

#include "TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <mutex>

// A catalogue path on the test server: `total` titles ("Title 1" …) served `pageSize` at a time
// by "page", filtered by "q" (a substring of the title, as form-encoded). `hook`, when set, may
// answer a request its own way (held, failed) by returning true.
class CataloguePath
{
public:
    using Reply = TestHttpServer::Reply;
    using Hook = std::function<bool(int page, const QString &query, Reply &reply)>;

    CataloguePath(TestHttpServer &server, const QByteArray &path, int total, int pageSize = 20)
        : m_state(std::make_shared<State>())
    {
        m_state->total = total;
        m_state->pageSize = pageSize;
        server.route("GET", path, [state = m_state](const TestHttpServer::Request &request) {
            const QUrlQuery query(QString::fromUtf8(request.query).replace(QLatin1Char('+'), QLatin1Char(' ')));
            const int page = query.queryItemValue(QStringLiteral("page")).toInt();
            const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            std::lock_guard lock(state->mutex);
            Reply reply;
            if (state->hook && state->hook(page, q, reply))
                return reply;
            QJsonArray matching;
            for (int id = 1; id <= state->total; ++id) {
                const QString title = QStringLiteral("Title %1").arg(id);
                if (q.isEmpty() || title.contains(q))
                    matching.append(QJsonObject { { "id", id }, { "title", title } });
            }
            QJsonArray results;
            for (int i = (page - 1) * state->pageSize; i >= 0 && i < matching.size() && i < page * state->pageSize; ++i)
                results.append(matching.at(i));
            return Reply::json(200, QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact));
        });
    }

    void setHook(Hook hook)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->hook = std::move(hook);
    }

private:
    struct State
    {
        std::mutex mutex;
        int total = 0;
        int pageSize = 20;
        Hook hook;
    };
    std::shared_ptr<State> m_state;
};
