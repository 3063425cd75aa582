#include "DevCatalogue.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace devserver {

namespace {

// splitmix64: small, fast and the same on every platform and Qt version, which keeps the
// generated catalogue identical everywhere.
struct Rng
{
    quint64 state;

    quint64 next()
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }
    template<typename T>
    const T &pick(const QList<T> &list) { return list.at(range(0, int(list.size()) - 1)); }
};

const QStringList kGenres = {
    QStringLiteral("Action"),        QStringLiteral("Adventure"), QStringLiteral("Comedy"),
    QStringLiteral("Drama"),         QStringLiteral("Fantasy"),   QStringLiteral("Romance"),
    QStringLiteral("Sci-Fi"),        QStringLiteral("Slice of Life"), QStringLiteral("Mystery"),
    QStringLiteral("Horror"),        QStringLiteral("Sports"),    QStringLiteral("Supernatural"),
    QStringLiteral("Martial Arts"),  QStringLiteral("Mecha"),     QStringLiteral("Psychological"),
    QStringLiteral("تاریخی"),
};

const QStringList kLatinAdjectives = {
    QStringLiteral("Crimson"), QStringLiteral("Silent"),  QStringLiteral("Eternal"),   QStringLiteral("Hidden"),
    QStringLiteral("Broken"),  QStringLiteral("Golden"),  QStringLiteral("Midnight"),  QStringLiteral("Frozen"),
    QStringLiteral("Wandering"), QStringLiteral("Last"),  QStringLiteral("Iron"),      QStringLiteral("Scarlet"),
    QStringLiteral("Azure"),   QStringLiteral("Forgotten"), QStringLiteral("Burning"), QStringLiteral("Hollow"),
    QStringLiteral("Starlit"), QStringLiteral("Velvet"),  QStringLiteral("Shattered"), QStringLiteral("Distant"),
};
const QStringList kLatinNouns = {
    QStringLiteral("Horizon"), QStringLiteral("Blade"),   QStringLiteral("Garden"),   QStringLiteral("Tide"),
    QStringLiteral("Lantern"), QStringLiteral("Kingdom"), QStringLiteral("Echo"),     QStringLiteral("Sky"),
    QStringLiteral("Covenant"), QStringLiteral("Requiem"), QStringLiteral("Voyage"),  QStringLiteral("Citadel"),
    QStringLiteral("Petal"),   QStringLiteral("Storm"),   QStringLiteral("Circuit"),  QStringLiteral("Compass"),
    QStringLiteral("Harbor"),  QStringLiteral("Oracle"),  QStringLiteral("Summit"),   QStringLiteral("Melody"),
};
const QStringList kLatinSuffixes = {
    QString(), QString(), QString(), QStringLiteral(" Chronicles"), QStringLiteral(" Zero"),
    QStringLiteral(": Rebirth"), QStringLiteral(" II"),
};
const QStringList kPersianNouns = {
    QStringLiteral("شمشیر"), QStringLiteral("آسمان"), QStringLiteral("باغ"),    QStringLiteral("فانوس"),
    QStringLiteral("پادشاهی"), QStringLiteral("پژواک"), QStringLiteral("طوفان"), QStringLiteral("قلعه"),
    QStringLiteral("گلبرگ"), QStringLiteral("بندر"),  QStringLiteral("سفر"),    QStringLiteral("ستاره"),
    QStringLiteral("رؤیای"), QStringLiteral("سایه"),  QStringLiteral("کوهستان"), QStringLiteral("دریای"),
};
const QStringList kPersianAdjectives = {
    QStringLiteral("خاموش"), QStringLiteral("جاودان"), QStringLiteral("پنهان"),   QStringLiteral("طلایی"),
    QStringLiteral("نیمه‌شب"), QStringLiteral("یخ‌زده"), QStringLiteral("سرگردان"), QStringLiteral("آهنین"),
    QStringLiteral("سرخ"),   QStringLiteral("فراموش‌شده"), QStringLiteral("سوزان"), QStringLiteral("دوردست"),
    QStringLiteral("آبی"),   QStringLiteral("شکسته"),
};
const QStringList kPersianPrefixes = {
    QString(), QString(), QString(), QStringLiteral("افسانه "), QStringLiteral("نغمه "), QStringLiteral("راز "),
};

const QStringList kStorySentences = {
    QStringLiteral("در سرزمینی دور، گروهی از دوستان برای یافتن رازی کهن به سفری خطرناک می‌روند."),
    QStringLiteral("قهرمان داستان که گذشته‌اش را به یاد نمی‌آورد، کم‌کم می‌فهمد که سرنوشت جهان به او گره خورده است."),
    QStringLiteral("رقابتی سخت میان دو خاندان قدیمی، شهر را به آستانه جنگ کشانده است."),
    QStringLiteral("دختری جوان با کشف توانایی پنهانش، ناچار می‌شود میان خانواده و آرزوهایش یکی را برگزیند."),
    QStringLiteral("در مدرسه‌ای معمولی، اتفاقی عجیب زندگی چند دانش‌آموز را برای همیشه دگرگون می‌کند."),
    QStringLiteral("ربات‌های غول‌پیکر تنها امید مردم در برابر تهاجمی ناشناخته‌اند."),
    QStringLiteral("سایه‌ای مرموز هر شب یکی از ساکنان دهکده را با خود می‌برد."),
    QStringLiteral("تیمی کوچک با تمرین بی‌وقفه رؤیای قهرمانی را دنبال می‌کند."),
    QStringLiteral("آشپزی جوان در کوچه‌ای آرام، با هر غذا گره‌ای از زندگی مشتریانش باز می‌کند."),
};

const QStringList kAirStatuses = {
    QStringLiteral("در حال پخش"), QStringLiteral("پایان یافته"), QStringLiteral("به‌زودی"),
};

QString persianDigits(qint64 n)
{
    QString text = QString::number(n);
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return text;
}

QString seasonName(int season)
{
    static const QStringList ordinals = {
        QStringLiteral("اول"), QStringLiteral("دوم"), QStringLiteral("سوم"), QStringLiteral("چهارم"),
    };
    return QStringLiteral("فصل ") + ordinals.value(season - 1, persianDigits(season));
}

QJsonObject linkObject(const QString &label, const QString &url)
{
    return QJsonObject { { QStringLiteral("label"), label }, { QStringLiteral("download_url"), url } };
}

QJsonObject group(const QString &title, const QJsonObject &links)
{
    QJsonObject g { { QStringLiteral("links"), links } };
    if (!title.isNull())
        g.insert(QStringLiteral("title"), title);
    return g;
}

}

DevCatalogue::DevCatalogue(const QString &baseUrl)
    : m_base(baseUrl)
    , m_genres(kGenres)
{
    generate();
}

QString DevCatalogue::slugOf(const QString &genreName)
{
    return genreName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QList<DevCatalogue::Section> DevCatalogue::sectionList()
{
    return {
        { QStringLiteral("جدیدترین انیمه‌ها"), QStringLiteral("/archive/latest") },
        { QStringLiteral("برترین انیمه‌ها"), QStringLiteral("/archive/top-rated") },
        { QStringLiteral("انیمه‌های اکشن"), QStringLiteral("/genre/action") },
        { QStringLiteral("انیمه‌های کمدی"), QStringLiteral("/genre/comedy") },
        { QStringLiteral("انیمه‌های فانتزی"), QStringLiteral("/genre/fantasy") },
    };
}

const CatalogueTitle *DevCatalogue::find(qint64 id) const
{
    for (const CatalogueTitle &t : m_titles) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

void DevCatalogue::generate()
{
    Rng rng { 0x5A0C0DE5ULL };
    const QString media = m_base + QStringLiteral("/media/");
    auto posterUrl = [this](qint64 id) { return m_base + QStringLiteral("/posters/%1.png").arg(id); };
    auto thumbUrl = [this](qint64 id) { return m_base + QStringLiteral("/posters/%1-thumb.png").arg(id); };

    auto story = [&](const QString &title) {
        QString text = QStringLiteral("«%1» ").arg(title) + rng.pick(kStorySentences);
        const int more = rng.range(1, 2);
        for (int i = 0; i < more; ++i)
            text += QLatin1Char(' ') + rng.pick(kStorySentences);
        return text;
    };

    auto seriesData = [&](qint64 id) {
        QJsonArray groups;
        const QStringList qualities = rng.chance(0.5) ? QStringList { QStringLiteral("1080p"), QStringLiteral("720p") }
                                                      : QStringList { QStringLiteral("720p") };
        const int seasons = rng.range(1, 3);
        QList<int> episodes;
        for (int s = 0; s < seasons; ++s)
            episodes << rng.range(3, 12);
        for (const QString &q : qualities) {
            const QString ext = q == QLatin1String("1080p") ? QStringLiteral("mkv") : QStringLiteral("mp4");
            QJsonArray seasonList;
            for (int s = 1; s <= seasons; ++s) {
                QJsonArray eps;
                for (int e = 1; e <= episodes.at(s - 1); ++e) {
                    eps.append(QJsonObject {
                        { QStringLiteral("episodes_name"), QStringLiteral("قسمت ") + persianDigits(e) },
                        { QStringLiteral("file_url"), media + QStringLiteral("%1/%2/S%3E%4.%5")
                                                                  .arg(id)
                                                                  .arg(q)
                                                                  .arg(s, 2, 10, QLatin1Char('0'))
                                                                  .arg(e, 2, 10, QLatin1Char('0'))
                                                                  .arg(ext) },
                    });
                }
                seasonList.append(QJsonObject { { QStringLiteral("seasons_name"), seasonName(s) },
                                                { QStringLiteral("episodes"), eps } });
            }
            groups.append(group(QStringLiteral("کیفیت ") + q,
                                QJsonObject { { QStringLiteral("season"), seasonList } }));
        }
        if (rng.chance(0.7)) {
            groups.append(group(QStringLiteral("زیرنویس‌ها"),
                                QJsonObject { { QStringLiteral("download_links"),
                                                QJsonArray {
                                                    linkObject(QStringLiteral("زیرنویس"),
                                                               media + QStringLiteral("%1/subs/%1-fa.srt").arg(id)),
                                                    linkObject(QStringLiteral("زیرنویس فارسی (فشرده)"),
                                                               media + QStringLiteral("%1/subs/%1-fa.zip").arg(id)),
                                                } } }));
        }
        return QJsonObject { { QStringLiteral("seasons_meta"), groups } };
    };

    auto movieData = [&](qint64 id) {
        QJsonArray links {
            linkObject(QStringLiteral("کیفیت 1080p"), media + QStringLiteral("%1/movie-1080p.mkv").arg(id)),
            linkObject(QStringLiteral("کیفیت 720p"), media + QStringLiteral("%1/movie-720p.mp4").arg(id)),
            linkObject(QStringLiteral("زیرنویس"), media + QStringLiteral("%1/subs/%1-fa.srt").arg(id)),
        };
        return QJsonObject { { QStringLiteral("seasons_meta"),
                               QJsonArray { group(QStringLiteral("فیلم"),
                                                  QJsonObject { { QStringLiteral("download_links"), links } }) } } };
    };

    // Hand-made titles first: together they carry every optional member present, absent, empty
    // and of each allowed type, so the client's edge cases can be shown on purpose.
    struct Draft
    {
        qint64 id;
        QString title;
        QStringList genres;
        bool genresEmptyArray = false; // "genre": [] instead of leaving it out
        std::optional<double> rating;
        bool ratingInteger = false;
        std::optional<int> year;
        bool yearAsNumberInDetail = false;
        std::optional<QString> airStatus;
        std::optional<QString> story;
        enum class Poster { Normal, None, Broken } poster = Poster::Normal;
        std::optional<QString> postType;
        std::optional<QString> displayType;
        std::optional<QJsonArray> related;
        std::optional<QJsonObject> downloads;
    };
    QList<Draft> drafts;

    auto related = [&](qint64 id, const QString &title, bool useVideosId, bool thumbOnly) {
        QJsonObject r { { QStringLiteral("title"), title } };
        r.insert(useVideosId ? QStringLiteral("videos_id") : QStringLiteral("id"), id);
        r.insert(thumbOnly ? QStringLiteral("thumbnail_url") : QStringLiteral("poster_url"),
                 thumbOnly ? thumbUrl(id) : posterUrl(id));
        return r;
    };

    {
        Draft d;
        d.id = 1001;
        d.title = QStringLiteral("Crimson Horizon");
        d.genres = { QStringLiteral("Action"), QStringLiteral("Fantasy"), QStringLiteral("Slice of Life"),
                     QStringLiteral("Adventure") };
        d.rating = 8.7;
        d.year = 2024;
        d.airStatus = QStringLiteral("در حال پخش");
        d.story = QStringLiteral("«Crimson Horizon» داستان کاوه، نقشه‌کشی جوان است که در افق سرخِ آسمان شهری "
                                 "ناشناخته می‌بیند و برای رسیدن به آن از دریا، کوهستان و بیابان می‌گذرد.");
        d.postType = QStringLiteral("series");
        d.displayType = QStringLiteral("سریال");
        QJsonArray rel {
            related(1003, QStringLiteral("Silent Lantern"), false, false),
            related(1005, QStringLiteral("باغ نیمه‌شب"), true, false),
            // Neither "id" nor "videos_id": the client looks this one up by its title.
            QJsonObject { { QStringLiteral("title"), QStringLiteral("شب‌های توکیو") },
                          { QStringLiteral("poster_url"), posterUrl(1002) } },
            related(1008, QStringLiteral("مأموریت Nova"), false, true),
        };
        d.related = rel;
        QJsonObject dl = seriesData(1001);
        QJsonArray groups = dl.value(QStringLiteral("seasons_meta")).toArray();
        if (groups.last().toObject().value(QStringLiteral("title")).toString() != QStringLiteral("زیرنویس‌ها")) {
            groups.append(group(QStringLiteral("زیرنویس‌ها"),
                                QJsonObject { { QStringLiteral("download_links"),
                                                QJsonArray { linkObject(QStringLiteral("زیرنویس"),
                                                                        media + QStringLiteral("1001/subs/1001-fa.srt")) } } }));
        }
        dl.insert(QStringLiteral("seasons_meta"), groups);
        d.downloads = dl;
        drafts << d;
    }
    {
        Draft d;
        d.id = 1002;
        d.title = QStringLiteral("شب‌های توکیو");
        d.genres = { QStringLiteral("Drama"), QStringLiteral("Romance"), QStringLiteral("Mystery") };
        d.rating = 7.9;
        d.year = 2021;
        d.airStatus = QStringLiteral("پایان یافته");
        d.story = QStringLiteral("در شب‌های بارانی توکیو، نوازنده‌ای تنها و کارآگاهی خسته رد یک نامه گمشده را "
                                 "می‌گیرند؛ نامه‌ای که هر دو را به گذشته‌ای مشترک می‌برد.");
        d.postType = QStringLiteral("movie");
        d.displayType = QStringLiteral("فیلم سینمایی");
        d.related = QJsonArray { related(1001, QStringLiteral("Crimson Horizon"), false, false),
                                 related(1006, QStringLiteral("Echo of the Tide"), false, false) };
        const QString m = media + QStringLiteral("1002/");
        QJsonArray files {
            linkObject(QStringLiteral("کیفیت 1080p (MKV)"), m + QStringLiteral("night-tokyo-1080p.mkv")),
            linkObject(QStringLiteral("کیفیت 720p (MP4)"), m + QStringLiteral("night-tokyo-720p.mp4")),
            linkObject(QStringLiteral("پسوند با حروف بزرگ"), m + QStringLiteral("NIGHT-TOKYO.MP4")),
            linkObject(QStringLiteral("نشانی با پارامتر"), m + QStringLiteral("night-tokyo.mp4?v=1")),
            linkObject(QStringLiteral("قسمت ویژه"), m + QStringLiteral("Episode%2001.mkv")),
            QJsonObject { { QStringLiteral("download_url"), m + QStringLiteral("extra-without-label.mp4") } },
            QJsonObject { { QStringLiteral("label"), QStringLiteral("بدون نشانی") } },
            linkObject(QStringLiteral("نشانی خالی"), QString()),
        };
        QJsonArray subs {
            linkObject(QStringLiteral("زیرنویس"), m + QStringLiteral("night-tokyo-fa.srt")),
            linkObject(QStringLiteral("زیرنویس فارسی (SRT)"), m + QStringLiteral("night-tokyo-fa.srt")),
            linkObject(QStringLiteral("زیرنویس فارسی (فشرده)"), m + QStringLiteral("NIGHT-TOKYO-FA.ZIP")),
            linkObject(QStringLiteral("زیرنویس چسبیده (MKV)"), m + QStringLiteral("night-tokyo-hardsub.mkv")),
        };
        d.downloads = QJsonObject { { QStringLiteral("seasons_meta"),
                                      QJsonArray { group(QStringLiteral("نسخه سینمایی"),
                                                         QJsonObject { { QStringLiteral("download_links"), files } }),
                                                   group(QStringLiteral("زیرنویس‌ها"),
                                                         QJsonObject { { QStringLiteral("download_links"), subs } }) } } };
        drafts << d;
    }
    {
        // Only the three members every list needs.
        Draft d;
        d.id = 1003;
        d.title = QStringLiteral("Silent Lantern");
        drafts << d;
    }
    {
        Draft d;
        d.id = 1004;
        d.title = QStringLiteral("Iron Garden");
        d.genresEmptyArray = true;
        d.rating = 8;
        d.ratingInteger = true;
        d.year = 2019;
        d.yearAsNumberInDetail = true;
        d.airStatus = QString(); // present but empty: no air-status line
        d.story = QStringLiteral("باغبانی آهنین در شهری متروک از آخرین گل‌های جهان نگهداری می‌کند.");
        d.postType = QStringLiteral("series");
        d.displayType = QStringLiteral("OVA");
        d.related = QJsonArray {};
        d.downloads = QJsonObject { { QStringLiteral("seasons_meta"), QJsonArray {} } };
        drafts << d;
    }
    {
        Draft d;
        d.id = 1005;
        d.title = QStringLiteral("باغ نیمه‌شب");
        d.genres = { QStringLiteral("Fantasy"), QStringLiteral("Supernatural") };
        d.rating = 6.4;
        d.year = 2016;
        d.poster = Draft::Poster::None;
        d.postType = QStringLiteral("movie");
        d.displayType = QStringLiteral("فیلم سینمایی");
        d.downloads = movieData(1005);
        drafts << d;
    }
    {
        Draft d;
        d.id = 1006;
        d.title = QStringLiteral("Echo of the Tide");
        d.genres = { QStringLiteral("Comedy"), QStringLiteral("Sports") };
        d.rating = 7.2;
        d.year = 2023;
        d.airStatus = QStringLiteral("در حال پخش");
        d.poster = Draft::Poster::Broken;
        d.story = QStringLiteral("تیم شنای یک دبیرستان کوچک ساحلی برای ماندن در مسابقات کشوری هر کاری می‌کند.");
        d.postType = QStringLiteral("series");
        d.displayType = QStringLiteral("سریال");
        d.downloads = seriesData(1006);
        drafts << d;
    }
    {
        Draft d;
        d.id = 1007;
        d.title = QStringLiteral("ستاره دوردست");
        d.genres = { QStringLiteral("Sci-Fi"), QStringLiteral("Mecha"), QStringLiteral("Action") };
        d.rating = 8.1;
        d.year = 2022;
        d.airStatus = QStringLiteral("به‌زودی");
        d.story = QStringLiteral("خلبانی جوان در ایستگاهی فضایی، پیامی از ستاره‌ای دوردست دریافت می‌کند.");
        d.postType = QStringLiteral("series");
        d.displayType = QStringLiteral("سریال");
        const QString m = media + QStringLiteral("1007/");
        d.downloads = QJsonObject {
            { QStringLiteral("seasons_meta"),
              QJsonArray {
                  // No "title"; a season without "seasons_name", an episode without "episodes_name",
                  // and "download_links" beside a non-empty "season" (only the seasons count).
                  QJsonObject { { QStringLiteral("links"),
                                  QJsonObject {
                                      { QStringLiteral("season"),
                                        QJsonArray { QJsonObject {
                                            { QStringLiteral("episodes"),
                                              QJsonArray {
                                                  QJsonObject { { QStringLiteral("file_url"), m + QStringLiteral("S01E01.mp4") } },
                                                  QJsonObject { { QStringLiteral("episodes_name"), QStringLiteral("قسمت ۲") },
                                                                { QStringLiteral("file_url"), m + QStringLiteral("S01E02.mkv") } },
                                              } } } } },
                                      { QStringLiteral("download_links"),
                                        QJsonArray { linkObject(QStringLiteral("این پیوند نباید دیده شود"),
                                                                m + QStringLiteral("hidden.mp4")) } },
                                  } } },
                  group(QStringLiteral("گروه بدون فایل"), QJsonObject {}),
                  group(QStringLiteral("فصل بدون قسمت"),
                        QJsonObject { { QStringLiteral("season"),
                                        QJsonArray { QJsonObject { { QStringLiteral("seasons_name"), seasonName(1) } } } } }),
              } },
        };
        drafts << d;
    }
    {
        Draft d;
        d.id = 1008;
        d.title = QStringLiteral("مأموریت Nova");
        d.genres = { QStringLiteral("Sci-Fi"), QStringLiteral("Action"), QStringLiteral("تاریخی") };
        d.rating = 7.5;
        d.year = 2020;
        d.airStatus = QStringLiteral("پایان یافته");
        d.story = QStringLiteral("گروهی از دانشمندان با سفینه‌ای آزمایشی به گذشته سفر می‌کنند.");
        d.postType = QStringLiteral("movie");
        d.displayType = QStringLiteral("فیلم سینمایی");
        // A related entry with no picture at all.
        d.related = QJsonArray { QJsonObject { { QStringLiteral("id"), 1007 },
                                               { QStringLiteral("title"), QStringLiteral("ستاره دوردست") } } };
        d.downloads = movieData(1008);
        drafts << d;
    }
    {
        Draft d;
        d.id = 1009;
        d.title = QStringLiteral("2049");
        d.genres = { QStringLiteral("Sci-Fi"), QStringLiteral("Psychological") };
        d.rating = 6.9;
        d.year = 2018;
        d.story = QStringLiteral("شهری که در آن هیچ‌کس خواب نمی‌بیند، جز یک نفر.");
        d.postType = QStringLiteral("movie");
        d.displayType = QStringLiteral("فیلم سینمایی");
        d.downloads = movieData(1009);
        drafts << d;
    }

    QSet<QString> usedTitles;
    for (const Draft &d : drafts)
        usedTitles.insert(d.title.toLower());

    // The rest is drawn from word lists: Latin and Persian names, each optional member present
    // most of the time and absent now and then.
    const QStringList core = { QStringLiteral("Action"), QStringLiteral("Comedy"), QStringLiteral("Fantasy") };
    const int generated = 151;
    for (int i = 0; i < generated; ++i) {
        Draft d;
        d.id = 1010 + i;
        do {
            if (rng.chance(0.6)) {
                d.title = rng.pick(kLatinAdjectives) + QLatin1Char(' ') + rng.pick(kLatinNouns) + rng.pick(kLatinSuffixes);
            } else {
                d.title = rng.pick(kPersianPrefixes) + rng.pick(kPersianNouns) + QLatin1Char(' ') + rng.pick(kPersianAdjectives);
            }
        } while (usedTitles.contains(d.title.toLower()));
        usedTitles.insert(d.title.toLower());

        const double g = rng.unit();
        if (g < 0.05) {
            // no "genre" member
        } else if (g < 0.08) {
            d.genresEmptyArray = true;
        } else {
            if (rng.chance(0.8))
                d.genres << rng.pick(core);
            const int extra = rng.range(d.genres.isEmpty() ? 1 : 0, 3);
            for (int k = 0; k < extra; ++k) {
                const QString genre = rng.pick(kGenres);
                if (!d.genres.contains(genre))
                    d.genres << genre;
            }
        }
        if (rng.chance(0.85)) {
            if (rng.chance(0.1)) {
                d.rating = rng.range(5, 9);
                d.ratingInteger = true;
            } else {
                d.rating = rng.range(50, 93) / 10.0;
            }
        }
        if (rng.chance(0.9))
            d.year = rng.range(1998, 2025);
        const double a = rng.unit();
        if (a < 0.65)
            d.airStatus = rng.pick(kAirStatuses);
        else if (a < 0.7)
            d.airStatus = QString();
        if (rng.chance(0.85))
            d.story = story(d.title);
        const bool movie = rng.chance(0.3);
        if (rng.chance(0.92)) {
            d.postType = movie ? QStringLiteral("movie") : QStringLiteral("series");
            d.displayType = movie ? QStringLiteral("فیلم سینمایی") : QStringLiteral("سریال");
        }
        const double dl = rng.unit();
        if (dl < 0.08) {
            // no "download_data"
        } else if (dl < 0.12) {
            d.downloads = QJsonObject { { QStringLiteral("seasons_meta"), QJsonArray {} } };
        } else {
            d.downloads = movie ? movieData(d.id) : seriesData(d.id);
        }
        drafts << d;
    }

    // Related titles point at other titles of the catalogue, so every card opens something.
    QHash<qint64, QString> titleOf;
    for (const Draft &d : drafts)
        titleOf.insert(d.id, d.title);
    for (Draft &d : drafts) {
        if (d.id < 1010)
            continue;
        const double r = rng.unit();
        if (r < 0.2)
            continue; // no "related_movie"
        QJsonArray list;
        if (r >= 0.25) {
            const int count = rng.range(2, 6);
            QSet<qint64> used { d.id };
            for (int k = 0; k < count; ++k) {
                qint64 other = drafts.at(rng.range(0, int(drafts.size()) - 1)).id;
                if (used.contains(other))
                    continue;
                used.insert(other);
                const double kind = rng.unit();
                if (kind < 0.08) {
                    list.append(QJsonObject { { QStringLiteral("title"), titleOf.value(other) },
                                              { QStringLiteral("poster_url"), posterUrl(other) } });
                } else {
                    list.append(related(other, titleOf.value(other), kind < 0.3, rng.chance(0.15)));
                }
            }
        }
        d.related = list;
    }

    for (const Draft &d : drafts) {
        CatalogueTitle t;
        t.id = d.id;
        t.title = d.title;
        t.genres = d.genres;
        t.rating = d.rating;
        t.year = d.year;
        t.hasPoster = d.poster == Draft::Poster::Normal;

        QJsonObject s { { QStringLiteral("id"), d.id }, { QStringLiteral("title"), d.title } };
        if (d.poster == Draft::Poster::Normal)
            s.insert(QStringLiteral("poster_url"), posterUrl(d.id));
        else if (d.poster == Draft::Poster::Broken)
            s.insert(QStringLiteral("poster_url"), m_base + QStringLiteral("/posters/missing/%1.png").arg(d.id));
        if (d.rating) {
            if (d.ratingInteger)
                s.insert(QStringLiteral("mal_rating"), qint64(*d.rating));
            else
                s.insert(QStringLiteral("mal_rating"), *d.rating);
        }
        if (d.year)
            s.insert(QStringLiteral("release_year"), QString::number(*d.year));
        if (d.airStatus)
            s.insert(QStringLiteral("air_status"), *d.airStatus);
        if (d.postType)
            s.insert(QStringLiteral("post_type"), *d.postType);
        if (d.displayType)
            s.insert(QStringLiteral("display_type"), *d.displayType);
        t.summary = s;

        QJsonObject detail = s;
        if (d.year && d.yearAsNumberInDetail)
            detail.insert(QStringLiteral("release_year"), *d.year);
        if (d.story)
            detail.insert(QStringLiteral("story"), *d.story);
        if (!d.genres.isEmpty() || d.genresEmptyArray) {
            QJsonArray genres;
            for (const QString &name : d.genres)
                genres.append(QJsonObject { { QStringLiteral("name"), name } });
            detail.insert(QStringLiteral("genre"), genres);
        }
        if (d.related)
            detail.insert(QStringLiteral("related_movie"), *d.related);
        if (d.downloads)
            detail.insert(QStringLiteral("download_data"), *d.downloads);
        t.detail = detail;
        m_titles << t;
    }
}

std::optional<QList<const CatalogueTitle *>> DevCatalogue::listForPath(const QString &path) const
{
    QList<const CatalogueTitle *> list;
    if (path == QLatin1String("/archive/latest")) {
        for (const CatalogueTitle &t : m_titles)
            list << &t;
        // Newest year first; titles without a year last; ties by id, newest id first.
        std::stable_sort(list.begin(), list.end(), [](const CatalogueTitle *a, const CatalogueTitle *b) {
            const int ya = a->year.value_or(0), yb = b->year.value_or(0);
            if (ya != yb)
                return ya > yb;
            return a->id > b->id;
        });
        return list;
    }
    if (path == QLatin1String("/archive/top-rated")) {
        for (const CatalogueTitle &t : m_titles) {
            if (t.rating)
                list << &t;
        }
        std::stable_sort(list.begin(), list.end(), [](const CatalogueTitle *a, const CatalogueTitle *b) {
            if (*a->rating != *b->rating)
                return *a->rating > *b->rating;
            return a->id < b->id;
        });
        return list;
    }
    const QString prefix = QStringLiteral("/genre/");
    if (path.startsWith(prefix)) {
        const QString slug = path.mid(prefix.size());
        for (const QString &genre : m_genres) {
            if (slugOf(genre) != slug)
                continue;
            for (const CatalogueTitle &t : m_titles) {
                if (t.genres.contains(genre))
                    list << &t;
            }
            return list;
        }
    }
    return std::nullopt;
}

QJsonArray DevCatalogue::page(const QList<const CatalogueTitle *> &list, int page, const QString &query)
{
    QJsonArray results;
    const qint64 first = qint64(page - 1) * PageSize;
    qint64 index = 0;
    for (const CatalogueTitle *t : list) {
        if (!query.isEmpty() && !t->title.contains(query, Qt::CaseInsensitive))
            continue;
        if (index >= first && index < first + PageSize)
            results.append(t->summary);
        ++index;
        if (index >= first + PageSize)
            break;
    }
    return results;
}

QJsonArray DevCatalogue::slider() const
{
    // The two hand-made showcase titles, then the best-rated generated titles with pictures.
    QList<const CatalogueTitle *> picks { find(1001), find(1002) };
    QList<const CatalogueTitle *> rated;
    for (const CatalogueTitle &t : m_titles) {
        if (t.id >= 1010 && t.rating && t.hasPoster)
            rated << &t;
    }
    std::stable_sort(rated.begin(), rated.end(),
                     [](const CatalogueTitle *a, const CatalogueTitle *b) { return *a->rating > *b->rating; });
    picks << rated.mid(0, 4);

    QJsonArray slides;
    for (const CatalogueTitle *t : picks) {
        slides.append(QJsonObject {
            { QStringLiteral("final_id"), t->id },
            { QStringLiteral("title"), t->title },
            { QStringLiteral("poster_url"), t->summary.value(QStringLiteral("poster_url")) },
        });
    }
    return slides;
}

QJsonArray DevCatalogue::sections() const
{
    QJsonArray sections;
    for (const Section &section : sectionList()) {
        const auto list = listForPath(section.path);
        QJsonArray animes;
        for (const CatalogueTitle *t : list.value_or(QList<const CatalogueTitle *> {}).mid(0, SectionSize))
            animes.append(t->summary);
        sections.append(QJsonObject { { QStringLiteral("title"), section.title }, { QStringLiteral("animes"), animes } });
    }
    return sections;
}

QJsonArray DevCatalogue::search(const QString &query) const
{
    QJsonArray results;
    const QString q = query.trimmed();
    if (q.isEmpty())
        return results;
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.contains(q, Qt::CaseInsensitive))
            results.append(t.summary);
        if (results.size() >= 60)
            break;
    }
    return results;
}

std::optional<qint64> DevCatalogue::findByTitle(const QString &title) const
{
    const QString q = title.trimmed();
    if (q.isEmpty())
        return std::nullopt;
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.compare(q, Qt::CaseInsensitive) == 0)
            return t.id;
    }
    for (const CatalogueTitle &t : m_titles) {
        if (t.title.contains(q, Qt::CaseInsensitive))
            return t.id;
    }
    return std::nullopt;
}

}
