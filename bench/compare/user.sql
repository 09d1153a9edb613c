CREATE TABLE users (
  id UUID PRIMARY KEY,
  full_name VARCHAR(120) NOT NULL,
  email VARCHAR(255) NOT NULL,
  company VARCHAR(120),
  active BOOLEAN NOT NULL,
  created_at DATE NOT NULL
);
