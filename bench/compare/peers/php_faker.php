<?php
// The benchmark user record from PHP Faker (Debian's php-faker), streamed to standard output.
// Usage: php php_faker.php ROWS csv|json SEED
require 'Faker/autoload.php';

[$rows, $format, $seed] = [(int) $argv[1], $argv[2], (int) $argv[3]];
$from = new DateTime('2020-01-01T00:00:00Z');
$to = new DateTime('2029-12-31T23:59:59Z');

$faker = Faker\Factory::create('en_US');
$faker->seed($seed);

// Collect output in 64 KiB chunks instead of one write per line.
ob_start(null, 64 * 1024);
$out = fopen('php://output', 'w');

$record = fn () => [
    'id' => $faker->uuid,
    'full_name' => $faker->name,
    'email' => $faker->email,
    'company' => $faker->company,
    'active' => $faker->boolean,
    'created_at' => $faker->dateTimeBetween($from, $to, 'UTC')->format('Y-m-d'),
];

if ($format === 'csv') {
    fputcsv($out, ['id', 'full_name', 'email', 'company', 'active', 'created_at'], ',', '"', '', "\n");
    for ($i = 0; $i < $rows; $i++) {
        $r = $record();
        $r['active'] = $r['active'] ? 'true' : 'false';
        fputcsv($out, $r, ',', '"', '', "\n");
    }
} else {
    echo "[\n";
    for ($i = 0; $i < $rows; $i++) {
        if ($i > 0) {
            echo ",\n";
        }
        echo json_encode($record(), JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);
    }
    echo $rows > 0 ? "\n]\n" : "]\n";
}
ob_end_flush();
