import QtQuick
import Zorvane

// Every title of one genre: the section grid on "/genre/" and the genre's slug, under the genre's
// name. Opened from the genre list and from a title's genre chips.
SectionGridScreen {
    property string slug: ""
    property string genreName: ""

    genreSlug: slug
    sectionTitle: genreName
    hint: "جستجو در این ژانر..."
    fieldVerticalMargin: 0
}
